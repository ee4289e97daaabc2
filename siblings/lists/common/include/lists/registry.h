// The selection lists of the sibling libraries by their exact names ("NOM:SLCNOM"), so that a
// window can open a list by name. Each list's source file registers it once:
//
//   static const lists::ListRegistration kSlcnom("TELVIN", "NOM:SLCNOM", &NOM_SLCNOM);
//
// Names match without regard to case and are unique across the libraries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lists {

// A list takes no parameters and returns nothing: its outcome is GLOBALRESPONSE and the buffer.
using ListProc = void (*)();

// false (and nothing registered) when the name is taken or empty, or `proc` is null.
bool register_list(std::string_view library, std::string_view name, ListProc proc);
struct ListRegistration {
  ListRegistration(const char* library, const char* name, ListProc proc) {
    register_list(library, name, proc);
  }
};

// The list of that name; with `library` given, only among that library's. nullptr when none.
ListProc find_list(std::string_view name, std::string_view library = {});
// Runs the list on the calling thread; false when there is none by that name (nothing runs,
// GLOBALRESPONSE is set to 2 so that the caller sees a cancelled list).
bool call_list(std::string_view name, std::string_view library = {});
// Names as registered, in registration order; all libraries when `library` is empty.
std::vector<std::string> list_names(std::string_view library = {});

}  // namespace lists
