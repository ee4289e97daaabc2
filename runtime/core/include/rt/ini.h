// INI files: sections of key=value lines. Sections and keys match without regard to case; comments
// (";" or "#") and the order of lines survive a write. Every write is saved at once by writing a
// temporary file beside the file and renaming it over the file, so a reader never sees half a file.
// One object may be used by several threads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class INIClass {
 public:
  INIClass();
  ~INIClass();  // saves what is not saved yet
  INIClass(const INIClass&) = delete;
  INIClass& operator=(const INIClass&) = delete;

  // Opens the file: a bare name ("ZELK.INI") lives in the user's configuration folder, a name with a
  // folder is taken as it is. The file is read when it exists; false when it exists and cannot be
  // read (it is then never overwritten). The two numbers are the callers' and change nothing here.
  bool Init(std::string_view file, long a = 0, long b = 0);
  // Saves what is not saved yet and closes; false when that save failed.
  bool Kill();

  bool is_open() const;
  std::filesystem::path path() const;

  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  std::string read(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // The value as a whole number; `def` when missing or not a number.
  long read_long(std::string_view section, std::string_view key, long def = 0) const;
  // Sets a value and saves. Refused (false) when the object is not open, the file could not be read,
  // a name is empty or holds "]", "=" or a line break, or the value holds a line break.
  bool write(std::string_view section, std::string_view key, std::string_view value);
  bool remove(std::string_view section, std::string_view key);
  bool remove_section(std::string_view section);

  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

  // Saves now; false when the file cannot be written (the values are kept and saved again later).
  bool save();
  // Why the last operation failed, empty when it did not.
  std::string last_error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
