/*
 * Works out where a user's settings, data and output live, and creates missing directories with
 * mode 0700. The three locations are computed on first use from the environment, or installed
 * through set_user_paths, and then stay in one mutex-guarded state. config_dir, data_dir and
 * output_dir each take a copy from that state, so a later set_user_paths affects new calls but not
 * paths already handed out.
 */
#include "rt/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace rt {
namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

fs::path password_db_home() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* out = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, leaving out null, so both are tested.
  // pw_dir points into buf and must be copied into the returned path before buf goes away.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_dir) return out->pw_dir;
  return {};
}

struct PathState {
  std::mutex m;
  std::optional<UserPaths> paths;
};

PathState& state() {
  static auto* s = new PathState;  // read by threads up to process exit
  return *s;
}

}  // namespace

fs::path home_dir() {
  std::string h = env("HOME");
  if (!h.empty() && fs::path(h).is_absolute()) return h;
  return password_db_home();
}

UserPaths user_paths_for(const fs::path& home, std::string_view xdg_config, std::string_view xdg_data) {
  auto base = [&](std::string_view xdg, const char* fallback) {
    fs::path p(xdg);
    // A relative XDG value counts as unset. With home /home/ana, an empty xdg_config and xdg_data
    // /srv/d, the results are /home/ana/.config/zelk and /srv/d/zelk.
    if (!xdg.empty() && p.is_absolute()) return p;
    return home / fallback;
  };
  return {base(xdg_config, ".config") / "zelk", base(xdg_data, ".local/share") / "zelk",
          home / "zelk-output"};
}

UserPaths user_paths_from_environment() {
  return user_paths_for(home_dir(), env("XDG_CONFIG_HOME"), env("XDG_DATA_HOME"));
}

UserPaths user_paths() {
  auto& s = state();
  std::lock_guard lock(s.m);
  if (!s.paths) s.paths = user_paths_from_environment();
  return *s.paths;
}

void set_user_paths(UserPaths paths) {
  auto& s = state();
  std::lock_guard lock(s.m);
  s.paths = std::move(paths);
}

fs::path config_dir() {
  return user_paths().config;
}
fs::path data_dir() {
  return user_paths().data;
}
fs::path output_dir() {
  return user_paths().output;
}

fs::path expand_home(std::string_view path) {
  if (path == "~") return home_dir();
  // Only the caller's own home is expanded; "~luis/x" falls through unchanged.
  if (path.substr(0, 2) == "~/") return home_dir() / std::string(path.substr(2));
  return fs::path(path);
}

bool ensure_private_dir(const fs::path& dir, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (dir.empty()) return fail("no se indicó la carpeta");
  fs::path p = dir.lexically_normal();
  // Normalizing keeps a trailing slash as an empty filename, so "a/b/" is reduced to "a/b" here;
  // otherwise the walk below would visit the same directory twice.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  std::vector<fs::path> missing;
  // Climbs to the nearest ancestor that exists, collecting the missing ones deepest first. The
  // loop below goes through them backwards because mkdir needs the parent in place.
  for (fs::path q = p; !q.empty(); q = q.parent_path()) {
    struct stat st {};
    if (::stat(q.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fail(q.string() + " no es una carpeta");
      break;
    }
    if (errno != ENOENT) return fail(q.string() + ": " + std::strerror(errno));
    missing.push_back(q);
    if (q == q.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST means something else created the name since the walk; the stat that follows decides
    // whether it is a directory.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      return fail(it->string() + ": " + std::strerror(errno));
    struct stat st {};
    if (::stat(it->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return fail(it->string() + " no es una carpeta");
  }
  return true;
}

}  // namespace rt
