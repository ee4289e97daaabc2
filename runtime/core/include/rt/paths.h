// The user's folders: configuration (zelk.conf, ZELK.INI), data (the demo database) and output
// (the files the reports write).
//
//   config  $XDG_CONFIG_HOME/zelk, else ~/.config/zelk
//   data    $XDG_DATA_HOME/zelk, else ~/.local/share/zelk
//   output  ~/zelk-output: a visible folder, since the clerk opens the files the reports write
//           (zelk.conf [output] folder overrides it)
//
// XDG variables that are empty or hold a relative path are ignored, as the XDG rules say. The host
// may set the folders itself; the library then reads no environment at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

struct UserPaths {
  std::filesystem::path config;
  std::filesystem::path data;
  std::filesystem::path output;
};

// From XDG_CONFIG_HOME, XDG_DATA_HOME and HOME (the password database when HOME is unset).
UserPaths user_paths_from_environment();
// The folders given, for a home folder and XDG values (empty = unset); what the above computes.
UserPaths user_paths_for(const std::filesystem::path& home, std::string_view xdg_config,
                         std::string_view xdg_data);

// The folders in use: those the host set, else the environment's, taken on first use.
UserPaths user_paths();
void set_user_paths(UserPaths paths);
std::filesystem::path config_dir();
std::filesystem::path data_dir();
std::filesystem::path output_dir();

// The user's home folder.
std::filesystem::path home_dir();
// "~" or "~/x" -> the home folder (or under it); any other text unchanged.
std::filesystem::path expand_home(std::string_view path);

// Makes the folder and every missing parent with mode 0700; an existing folder is left as it is.
// False when it cannot be made or is not a folder; `error` then says why.
bool ensure_private_dir(const std::filesystem::path& dir, std::string* error = nullptr);

}  // namespace rt
