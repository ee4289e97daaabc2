// Opening a file with the program the desktop associates with it, and telling the user why when
// that fails. The desktop's opener is started directly (never through a shell) with the file's
// absolute path as its one file argument, so that no name can turn into an option or a command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/ui/event.h"

namespace zelk {

// Outcome codes of a shell open: above 32 the file was handed to its program.
inline constexpr int kShellOpenDone = 33;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfMemory = 8;
inline constexpr int kShellNoAssociation = 31;

// The library's own text for an outcome code; empty for the codes that show nothing.
std::string_view shell_open_message(int result);

// Hands the file to the desktop's opener and answers the outcome code. The name is used with
// trailing blanks removed and cut to 255 characters.
int ShellOpen(std::string_view file_name);

// Opens the file; when that fails with a code that has a text, shows that text, a line break and
// the file name in a message box and returns when the user closes it. The caller learns nothing.
void OpenFileWithShell(rt::ui::WindowId window, std::string_view file_name);

// The openers tried in order: each a program (an absolute path, or a name looked up in the
// system's program folders) and the arguments before the file. Default: xdg-open, then gio open.
using ShellOpener = std::vector<std::string>;
void set_shell_openers(std::vector<ShellOpener> openers);
std::vector<ShellOpener> shell_openers();
// How long an opener may take to answer before it counts as showing the file (milliseconds).
void set_shell_open_wait(long ms);

}  // namespace zelk
