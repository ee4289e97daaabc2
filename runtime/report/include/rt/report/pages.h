// The page files of one run: one file per finished page in a folder of the run's own, kept in
// page order for the preview, the printer and the page copies.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rt/report/status.h"

namespace rt::report {

// Page-file names are held in fields of 255 characters.
inline constexpr std::size_t kMaxPageFileName = 255;

// How page files reach the disk. A page is written whole under a temporary name and then
// renamed, so a failed write leaves no file under its name and never a half page.
class PageFiles {
 public:
  virtual ~PageFiles() = default;
  virtual Status write(const std::string& path, std::span<const std::uint8_t> bytes);

 protected:
  // One write(2); overridden by tests to make the disk fill up.
  virtual ssize_t write_some(int fd, const void* data, std::size_t n);
};

PageFiles& default_page_files();

class PageSet {
 public:
  PageSet() = default;
  ~PageSet();
  PageSet(PageSet&& o) noexcept;
  PageSet& operator=(PageSet&& o) noexcept;
  PageSet(const PageSet&) = delete;
  PageSet& operator=(const PageSet&) = delete;

  // Makes a new folder under `base` (empty: $TMPDIR, else /tmp).
  static Status create(const std::string& base, PageSet& out);

  const std::string& folder() const { return folder_; }
  const std::vector<std::string>& files() const { return files_; }
  std::size_t size() const { return files_.size(); }
  bool empty() const { return files_.empty(); }
  // Page n, counted from 1.
  const std::string& file(std::size_t n) const { return files_.at(n - 1); }
  // The name the next page gets.
  std::string next_name() const;
  void add(std::string path) { files_.push_back(std::move(path)); }

  // Removes the page files (the preview's page queue emptied); the folder stays for new pages.
  void clear();
  // Forgets the files without removing them: whoever called it keeps them.
  void release();

 private:
  void remove_all();
  std::string folder_;
  std::vector<std::string> files_;
};

}  // namespace rt::report
