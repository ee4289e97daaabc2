// The pages of one run, kept in page order for the preview, the printer and the page copies.
// The engine's pages live in one store of the run (a file without a name in the run's own
// folder), each page appended whole, so that a run of ten thousand pages makes one file, not ten
// thousand. A page is still named <folder>/page0000n.wmf, the name the page queue holds, and
// every reader of page files (read_wmf_file, stamp_page_numbers, the page copies) finds a stored
// page by that name, byte for byte the file it stands for.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rt/report/status.h"

namespace rt::report {

// Page-file names are held in fields of 255 characters.
inline constexpr std::size_t kMaxPageFileName = 255;

// How the pages reach the disk: each one is appended whole to the end of its run's store, or
// not at all (the store keeps its length when a write fails). Called on the store's writer
// thread.
class PageFiles {
 public:
  virtual ~PageFiles() = default;
  // Appends page `name` at the end of the store `fd`, which is `end` bytes long; when it cannot,
  // errno tells why.
  virtual Status append(const std::string& name, int fd, off_t end, std::span<const std::uint8_t> bytes);

 protected:
  // One pwrite(2) at `at`; overridden by tests to make the disk fill up.
  virtual ssize_t write_some(int fd, const void* data, std::size_t n, off_t at);
};

PageFiles& default_page_files();

// Told of each page once the store holds it, in page order: a copy can be made while the report
// goes on. Called on the store's writer thread (or on the thread that stored the page, when no
// thread could be had), never for a page that could not be written.
class StoredPageCopies {
 public:
  virtual ~StoredPageCopies() = default;
  // The set's page n, named `name`, is in the store with these bytes.
  virtual void stored(std::size_t n, const std::string& name, std::span<const std::uint8_t> bytes) = 0;
};

class PageStore;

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
  // Stores the next page under next_name(); `page_counts` are where its "Pagina xxxxx de xxxxx"
  // texts lie. The store is made at the first page; a set that was given pages by add() stores
  // none. The page is written behind the caller's back: a page that could not be written is
  // told by the next store() or by flush(), and the set then ends before it.
  Status store(std::span<const std::uint8_t> bytes, std::vector<std::size_t> page_counts, PageFiles& files);
  // Waits until every stored page is written; the reason when one could not be.
  Status flush();
  // From the next page written on, `copies` is told of each one (null: no one is).
  void copy_stored_pages(std::shared_ptr<StoredPageCopies> copies);
  // Adds a page file written by someone else; it is removed with the set.
  void add(std::string path) { files_.push_back(std::move(path)); }

  // Removes the pages (the preview's page queue emptied); the folder stays for new pages.
  void clear();

 private:
  void remove_all();
  void drop_unwritten();  // the names of the pages the store does not hold
  std::string folder_;
  std::vector<std::string> files_;
  std::size_t stored_ = 0;  // the first pages live in the store, those added after them on disk
  std::shared_ptr<PageStore> store_;
};

// A stored page by its name: its size, or -1 when no run holds a page of that name.
std::int64_t stored_page_size(const std::string& name);
// Reads a stored page whole; false when no run holds a page of that name. `status` tells whether
// it could be read.
bool read_stored_page(const std::string& name, std::vector<std::uint8_t>& bytes, Status& status);
// Writes the numbers of a stored page's page-count texts in place; false when no run holds a
// page of that name.
bool stamp_stored_page(const std::string& name, std::string_view text, Status& status, int* stamped);
// Brings a copy of a stored page, open as `fd`, up to date with its numbering: the page's
// page-count texts, as they stand in the store now, are written at their places. False when no
// run holds a page of that name; `status` tells whether they could be written.
bool renumber_copy(const std::string& name, int fd, Status& status);
// Writes a stored page to `to` as a whole file (it appears under its name only when whole); false
// with the reason when it could not, or when no run holds a page of that name.
bool copy_stored_page(const std::string& name, const std::string& to, std::string& why);

}  // namespace rt::report
