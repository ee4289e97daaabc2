// The text of zelk.conf, read strictly: a regular file of UTF-8 text whose every line is blank,
// a comment (";" or "#"), a "[section]" or a "key = value" inside a section. What does not parse
// is refused with its line number, never left out in silence.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::detail {

class SettingsText {
 public:
  // False with `error` when the file is not a regular file, cannot be read or does not parse.
  bool load(const std::filesystem::path& file, std::string& error);
  bool parse(std::string_view text, std::string& error);

  // Sections and keys match without regard to case; the first of the same name holds.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  std::string read(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

 private:
  struct Entry {
    std::string section, key, value;
  };
  std::vector<std::string> sections_;
  std::vector<Entry> entries_;
};

}  // namespace rt::detail
