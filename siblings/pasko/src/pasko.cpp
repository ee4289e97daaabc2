/*
 * Registers the library's entry point and passes messages to the error manager of the started
 * services, or to standard error when there is none.
 */
#include "pasko/pasko.h"

#include <iostream>

#include "report.h"
#include "rt/error.h"

RT_LIBRARY_ENTRY(pasko, PASKO)

namespace pasko::detail {

void report(int code, std::string_view text, std::string_view file) {
  rt::LibraryServices& s = services();
  if (rt::ErrorClass* errors = s.started() ? s.errors() : nullptr) {
    errors->report(rt::Level::Notify, code, text, file);
    return;
  }
  std::cerr << "PASKO: " << text << (file.empty() ? "" : " (") << file << (file.empty() ? "" : ")") << "\n";
}

}  // namespace pasko::detail
