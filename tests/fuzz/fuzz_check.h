// What a fuzz target insists on. A broken expectation prints what was seen and aborts, so that
// libFuzzer keeps the input as a crash and the corpus replay fails on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// Control bytes as \xNN, so that what is printed shows the input as it was.
inline std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 && c != '\n') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

[[noreturn]] inline void broken(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz: broken: %.*s\n%s\n", static_cast<int>(what.size()), what.data(),
               printable(detail).c_str());
  std::abort();
}

inline void expect(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) broken(what, detail);
}

// A folder of the process's own for the files a target writes, in memory where the machine has
// /dev/shm; removed when the process ends.
inline const std::filesystem::path& scratch_folder(const char* name) {
  namespace fs = std::filesystem;
  struct Folder {
    fs::path path;
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static const Folder folder = [name] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / (std::string("zelk-fuzz-") + name + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) broken("no temporary folder", tmpl);
    return Folder{tmpl};
  }();
  return folder.path;
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input's first line and what follows it (empty when there is no newline).
inline std::pair<std::string, std::string> first_line(std::string_view s) {
  const std::size_t nl = s.find('\n');
  if (nl == std::string_view::npos) return {std::string(s), std::string()};
  return {std::string(s.substr(0, nl)), std::string(s.substr(nl + 1))};
}

// The input cut at every `sep`: the first piece and the rest, in order.
inline std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (;;) {
    std::size_t at = s.find(sep);
    out.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

}  // namespace fuzz
