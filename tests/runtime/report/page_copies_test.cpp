// Copies of stored pages made while the report runs: told of each page once it is in the store,
// in page order, and brought up to date with the page's numbering afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "rt/report/pages.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

struct Told {
  std::size_t n;
  std::string name;
  std::string bytes;
};

class Recorder : public StoredPageCopies {
 public:
  void stored(std::size_t n, const std::string& name, std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(m);
    told.push_back(Told{n, name, std::string(bytes.begin(), bytes.end())});
  }
  std::mutex m;
  std::vector<Told> told;
};

// A disk that is full from page `full_at` on.
class FullFrom : public PageFiles {
 public:
  explicit FullFrom(int full_at) : full_at_(full_at) {}
  Status append(const std::string& name, int fd, off_t end, std::span<const std::uint8_t> bytes) override {
    if (++page_ >= full_at_) {
      errno = ENOSPC;
      return Status::error(Fault::Io, "No se pudo escribir el archivo de página " + name + ": disco lleno");
    }
    return PageFiles::append(name, fd, end, bytes);
  }

 private:
  int full_at_;
  int page_ = 0;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Status store(PageSet& set, const std::string& bytes, std::vector<std::size_t> places = {},
             PageFiles& files = default_page_files()) {
  return set.store(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), std::move(places),
                   files);
}

TEST(StoredPageCopies, EachPageWrittenIsToldInPageOrderWithItsBytes) {
  test::ScratchDir dir;
  PageSet set;
  ASSERT_TRUE(PageSet::create(dir.path(), set));
  ASSERT_TRUE(store(set, "antes de copiar"));
  ASSERT_TRUE(set.flush());
  auto copies = std::make_shared<Recorder>();
  set.copy_stored_pages(copies);
  std::vector<std::string> sent;
  for (int i = 2; i <= 60; ++i) {
    sent.push_back("página " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 997, 'x'));
    ASSERT_TRUE(store(set, sent.back()));
  }
  ASSERT_TRUE(set.flush());  // every page handed over has been told by now
  ASSERT_EQ(copies->told.size(), sent.size());
  for (std::size_t k = 0; k < sent.size(); ++k) {
    EXPECT_EQ(copies->told[k].n, k + 2);
    EXPECT_EQ(copies->told[k].name, set.file(k + 2));
    EXPECT_EQ(copies->told[k].bytes, sent[k]);
  }
  set.copy_stored_pages(nullptr);
  ASSERT_TRUE(store(set, "después"));
  ASSERT_TRUE(set.flush());
  EXPECT_EQ(copies->told.size(), sent.size());
}

TEST(StoredPageCopies, APageThatCouldNotBeWrittenIsNeverTold) {
  test::ScratchDir dir;
  PageSet set;
  ASSERT_TRUE(PageSet::create(dir.path(), set));
  auto copies = std::make_shared<Recorder>();
  set.copy_stored_pages(copies);
  FullFrom disk(3);
  for (int i = 1; i <= 5; ++i) store(set, "página " + std::to_string(i), {}, disk);
  EXPECT_FALSE(set.flush());
  ASSERT_EQ(copies->told.size(), 2u);
  EXPECT_EQ(copies->told[1].bytes, "página 2");
}

// A copy made before the pages were numbered takes the numbers; the rest of it stays as it is.
TEST(StoredPageCopies, ACopyIsRenumberedFromTheStore) {
  test::ScratchDir dir;
  PageSet set;
  ASSERT_TRUE(PageSet::create(dir.path(), set));
  const std::string page = "cabecera Pagina xxxxx de xxxxx medio Pagina xxxxx de xxxxx fin";
  ASSERT_TRUE(store(set, page, {9, 37}));
  ASSERT_TRUE(set.flush());
  const std::string copy = dir.file("copia.wmf");
  const std::string copied = "CABECERA" + page.substr(8);  // to see that only the numbers are written
  {
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, copied.data(), copied.size()), static_cast<ssize_t>(copied.size()));
    ::close(fd);
  }
  Status st;
  ASSERT_TRUE(stamp_stored_page(set.file(1), "Pagina     1 de     1", st, nullptr));
  ASSERT_TRUE(st) << st.message;
  const int fd = ::open(copy.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(renumber_copy(set.file(1), fd, st));
  EXPECT_TRUE(st) << st.message;
  EXPECT_FALSE(renumber_copy(set.folder() + "/page00002.wmf", fd, st));  // no such page
  ::close(fd);
  EXPECT_EQ(slurp(copy), "CABECERA Pagina     1 de     1 medio Pagina     1 de     1 fin");
}

}  // namespace
}  // namespace rt::report
