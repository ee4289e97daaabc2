// The report's output files: destination compares, names, recreating empty, the LineFile line,
// DeliverPages with its page images, page list and mail, and faults told once per run.
#include "zelk/output_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kep55/kep55.h"
#include "rt/date.h"
#include "rt/report/pages.h"
#include "rt/decimal.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "zelk/globals.h"
#include "zelk/output_delivery.h"
#include "zelk_test_support.h"

namespace {

using zelk::OutputTarget;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(OutputTarget, ComparesAsEachDestinationIsStored) {
  struct Case {
    const char* destino;
    OutputTarget want;
  } cases[] = {{"Disco    ", OutputTarget::Disco},   {"DISCO", OutputTarget::Preview},
               {"disco", OutputTarget::Preview},     {"archivo  ", OutputTarget::Archivo},
               {"ARCHIVO", OutputTarget::Archivo},   {"MetaFile ", OutputTarget::MetaFile},
               {"email    ", OutputTarget::Email},   {"EMAIL", OutputTarget::Email},
               {"Pantalla ", OutputTarget::Preview}, {"", OutputTarget::Preview}};
  for (const Case& c : cases) EXPECT_EQ(zelk::output_target(c.destino), c.want) << c.destino;
}

TEST(OutputNames, BuiltOnTheBaseWithoutTrailingBlanks) {
  kep55::KEP_TMPFILE = "/tmp/salida/B   ";
  EXPECT_EQ(zelk::line_file_name(), "/tmp/salida/B.syt");
  EXPECT_EQ(zelk::page_list_name(), "/tmp/salida/B.wsy");
  EXPECT_EQ(zelk::page_image_name(1), "/tmp/salida/B001.wmf");
  EXPECT_EQ(zelk::page_image_name(42), "/tmp/salida/B042.wmf");
  EXPECT_EQ(zelk::page_image_name(1000), "/tmp/salida/B1000.wmf");
  EXPECT_EQ(zelk::disk_print_file_name(), "/tmp/salida/B");
}

TEST(LineBuilder, EveryFieldClippedAndFollowedByAComma) {
  std::string record = "left over from the last line";
  rt::Decimal<13, 2> devenga = *rt::Decimal<13, 2>::parse("1234.56");
  zelk::LineBuilder(record)
      .text("2024")
      .text("Enero   ")
      .text("Pérez, Ana")  // not quoted: the line shows one more field
      .date(0)
      .number("n015.2", 8.5)
      .number("n015", devenga)
      .plain(-3.25);
  EXPECT_EQ(record, "2024,Enero,Pérez, Ana,,000000000008.50,000000000001235,-3.25,");
}

TEST(LineBuilder, ValuesDaysAndPicturesMetAgainWriteAsTheFirstTime) {
  // Their texts are made once per thread and kept: they must read as if made each time.
  const double values[] = {0.0, -0.0, 8.0, 1234.5, 0.1 + 0.2, -2.675, 1e15};
  const rt::LONG days[] = {rt::date_from_iso("2024-01-31"), rt::date_from_iso("2024-02-29"), 1};
  auto field = [](const std::string& s) { return rt::clip(s) + ","; };
  for (int pass = 0; pass < 2; ++pass)
    for (double v : values)
      for (rt::LONG d : days) {
        std::string record;
        zelk::LineBuilder(record).plain(v).date(d).number("n015.2", v).number("n-9.2", v);
        EXPECT_EQ(record, field(rt::plain_number(v)) + field(rt::format_picture("D6.", d)) +
                              field(rt::format_picture("n015.2", v)) + field(rt::format_picture("n-9.2", v)))
            << v << " " << d;
      }
}

class OutputFilesTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    kep55::set_settings_file(dir->file("no-such-zelk.conf"));  // mail cannot be sent: a box says so
  }
  // Page files in a folder whose names are far longer than 80 characters.
  std::vector<std::string> pages(const std::vector<std::string>& contents) {
    std::filesystem::path folder = dir->path() / std::string(90, 'p');
    std::filesystem::create_directories(folder);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      out.push_back((folder / ("page" + std::to_string(i + 1) + ".wmf")).string());
      spit(out.back(), contents[i]);
    }
    return out;
  }
  static zelk::PreviewFileNames queue(const std::vector<std::string>& files) {
    zelk::PreviewFileNames q;
    for (const auto& f : files) {
      q.clear();
      q.buffer.NAME = f;
      q.add();
    }
    return q;
  }
  int boxes_containing(const std::string& text) const {
    int n = 0;
    for (const auto& m : headless->messages())
      if (m.request.box.text.find(text) != std::string::npos) ++n;
    return n;
  }
  rt::data::TextFile asc4{5000};
  const std::string geometry = "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)";
};

TEST_F(OutputFilesTest, RecreateEmptiesAnOldFileAndLeavesItOpenForLines) {
  const std::string name = dir->file("B.syt");
  spit(name, "old line\n");
  zelk::OutputFaults faults;
  ASSERT_TRUE(zelk::recreate_empty(asc4, name, faults));
  EXPECT_EQ(zelk::GLO_NOMBRE_ASC4.get().clip(), name);
  EXPECT_FALSE(std::filesystem::exists(name));  // the old file goes; the new one is not whole yet
  asc4.record() = "new,";
  zelk::add_record(asc4, faults);
  EXPECT_EQ(slurp(name + ".incompleto"), "new,\n");
  EXPECT_TRUE(zelk::finish_output(asc4, true, faults));
  EXPECT_EQ(slurp(name), "new,\n");
  EXPECT_FALSE(std::filesystem::exists(name + ".incompleto"));
  EXPECT_FALSE(faults.told());
  auto outputs = kep55::run_outputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.back().state, kep55::OutputState::Written);
  EXPECT_EQ(outputs.back().what, name);
}

// How a file ends: whole under its name; stopped, under the name that says so; failed, not at all.
TEST_F(OutputFilesTest, AFileIsUnderItsNameOnlyWhenWhole) {
  struct Case {
    const char* how;
    bool whole, fail;
    const char* left;  // the only file left, "" for none
    kep55::OutputState recorded;
  } cases[] = {{"completed", true, false, "L.syt", kep55::OutputState::Written},
               {"stopped", false, false, "L.syt.incompleto", kep55::OutputState::Incomplete},
               {"write error", true, true, "", kep55::OutputState::NotWritten}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir->file("out"));
    std::filesystem::create_directories(dir->file("out"));
    const std::string name = dir->file("out/L.syt");
    zelk::OutputFaults faults("wel:acu610r");
    ASSERT_TRUE(zelk::recreate_empty(asc4, name, faults)) << c.how;
    asc4.record() = "2024,01,";
    zelk::add_record(asc4, faults);
    if (c.fail) {
      // The file-size limit is met in the middle of a line, as a full disk would be.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit before{};
      ::getrlimit(RLIMIT_FSIZE, &before);
      rlimit small = before;
      small.rlim_cur = 12;
      ::setrlimit(RLIMIT_FSIZE, &small);
      asc4.record() = "2024,02,una línea que no cabe,";
      zelk::add_record(asc4, faults);
      ::setrlimit(RLIMIT_FSIZE, &before);
      zelk::add_record(asc4, faults);  // given up: nothing more is written
    }
    EXPECT_EQ(zelk::finish_output(asc4, c.whole, faults), c.recorded == kep55::OutputState::Written) << c.how;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir->file("out")))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, c.left[0] ? std::vector<std::string>{c.left} : std::vector<std::string>{}) << c.how;
    EXPECT_EQ(kep55::run_outputs().back().state, c.recorded) << c.how;
    EXPECT_EQ(faults.count(), c.fail ? 1 : 0) << c.how;
  }
  EXPECT_EQ(boxes_containing("File too large"), 1);
}

TEST_F(OutputFilesTest, AFileThatCannotBeMadeIsToldOnceAndTheRunGoesOn) {
  rt::data::TextFile other(5000);
  other.set_name(dir->file("held.syt"));
  ASSERT_TRUE(other.create());
  ASSERT_TRUE(other.open_read_write());  // another report holds it
  zelk::OutputFaults faults("wel:acu610r");
  EXPECT_FALSE(zelk::recreate_empty(asc4, dir->file("held.syt"), faults));
  EXPECT_FALSE(zelk::recreate_empty(asc4, dir->file("no/such/folder.wsy"), faults));
  zelk::add_record(asc4, faults);  // nothing open: nothing written, nothing shown
  EXPECT_EQ(faults.count(), 2);
  EXPECT_EQ(boxes_containing("No se pudo escribir el archivo"), 1);
  EXPECT_EQ(boxes_containing("held.syt"), 1);
}

TEST_F(OutputFilesTest, MetaFileCopiesNonEmptyPagesAndListsThemWithoutGaps) {
  kep55::KEP_DESTINO = "metafile ";
  kep55::KEP_TMPFILE = dir->file("B") + "  ";
  auto files = pages({"page one", "", "page three", "page four"});
  rt::data::TextFile holder(5000);  // page 4 is held by another program
  holder.set_name(files[3]);
  ASSERT_TRUE(holder.open_read());
  auto names = queue(files);
  zelk::OutputFaults faults;
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults);
  EXPECT_EQ(out.pages, 4);
  EXPECT_EQ(out.copied, 2);
  EXPECT_TRUE(out.list_written);
  EXPECT_FALSE(out.mailed);
  EXPECT_EQ(slurp(dir->file("B001.wmf")), "page one");
  EXPECT_EQ(slurp(dir->file("B002.wmf")), "page three");
  EXPECT_FALSE(std::filesystem::exists(dir->file("B003.wmf")));
  EXPECT_EQ(slurp(dir->file("B.wsy")),
            geometry + "\n" + dir->file("B001.wmf") + "\n" + dir->file("B002.wmf") + "\n");
  EXPECT_EQ(names.records(), 0u);  // consumed
  EXPECT_FALSE(faults.told());
}

TEST_F(OutputFilesTest, EmailInAnyCaseMailsTheList) {
  kep55::KEP_DESTINO = "EMAIL";
  kep55::KEP_TMPFILE = dir->file("M");
  auto names = queue(pages({"p1"}));
  zelk::OutputFaults faults;
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults);
  EXPECT_EQ(out.copied, 1);
  EXPECT_TRUE(out.mailed);
  EXPECT_EQ(boxes_containing("por correo"), 1);  // the mailer's own answer: no mail account here
}

TEST_F(OutputFilesTest, NothingIsCopiedListedOrMailedWithoutPagesWorthIt) {
  struct Case {
    const char* destino;
    std::vector<std::string> contents;
  } cases[] = {{"Email", {"", ""}}, {"Email", {}}, {"MetaFile", {}}, {"Archivo", {"x"}}, {"Disco", {"x"}}};
  for (const Case& c : cases) {
    kep55::KEP_DESTINO = c.destino;
    kep55::KEP_TMPFILE = dir->file("N");
    auto names = queue(pages(c.contents));
    zelk::OutputFaults faults;
    zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults);
    EXPECT_EQ(out.copied, 0) << c.destino;
    EXPECT_FALSE(out.list_written) << c.destino;
    EXPECT_FALSE(out.mailed) << c.destino;
    EXPECT_FALSE(std::filesystem::exists(dir->file("N.wsy"))) << c.destino;
    EXPECT_FALSE(std::filesystem::exists(dir->file("N001.wmf"))) << c.destino;
  }
  EXPECT_EQ(boxes_containing("correo"), 0);
}

TEST_F(OutputFilesTest, ImagesThatCannotBeWrittenAreToldOnceAndNoListIsMade) {
  kep55::KEP_DESTINO = "MetaFile";
  kep55::KEP_TMPFILE = dir->file("missing/folder/B");
  auto names = queue(pages({"a", "b", "c"}));
  zelk::OutputFaults faults("wel:acu610r");
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults);
  EXPECT_EQ(out.copied, 0);
  EXPECT_FALSE(out.list_written);
  EXPECT_EQ(faults.count(), 2);  // the first image and the list
  EXPECT_EQ(boxes_containing("No se pudo escribir el archivo"), 1);
}

// The images and their list are one delivery: a page that cannot be copied leaves no list, no
// image of this run and no list of an earlier one; nothing is mailed.
TEST_F(OutputFilesTest, APageThatCannotBeCopiedLeavesNoListThatNamesIt) {
  for (const char* destino : {"MetaFile", "Email"}) {
    std::filesystem::remove_all(dir->file("out"));
    std::filesystem::create_directories(dir->file("out/B002.wmf"));  // a folder in the way
    spit(dir->file("out/B.wsy"), geometry + "\nB001.wmf\n");       // left by an earlier run
    kep55::KEP_DESTINO = destino;
    kep55::KEP_TMPFILE = dir->file("out/B");
    auto names = queue(pages({"a", "b", "c"}));
    zelk::OutputFaults faults("wel:acu610r");
    const std::size_t before = kep55::run_outputs().size();
    zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults);
    EXPECT_FALSE(out.list_written) << destino;
    EXPECT_FALSE(out.mailed) << destino;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir->file("out")))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"B002.wmf"}) << destino;
    std::vector<kep55::OutputState> states;
    auto outputs = kep55::run_outputs();
    for (std::size_t i = before; i < outputs.size(); ++i) states.push_back(outputs[i].state);
    std::vector<kep55::OutputState> want{kep55::OutputState::NotWritten, kep55::OutputState::NotWritten};
    if (std::string(destino) == "Email") want.push_back(kep55::OutputState::NotSent);
    EXPECT_EQ(states, want) << destino;
  }
  EXPECT_EQ(boxes_containing("correo"), 0);
}

// Many pages, as a long run makes: most in the run's page store, some with a page-count text,
// a few files of other programs and empty pages among them. The images are numbered in page
// order without gaps, whether they are written at the end or while the report runs.
class ManyPages : public OutputFilesTest {
 protected:
  void SetUp() override {
    OutputFilesTest::SetUp();
    ASSERT_TRUE(rt::report::PageSet::create(dir->path().string(), set));
    std::filesystem::create_directories(dir->file("out"));
    kep55::KEP_DESTINO = "MetaFile";
    kep55::KEP_TMPFILE = dir->file("out/B");
  }
  // Stores the pages; `ahead`: their images are written as they are stored.
  void fill(bool ahead) {
    if (ahead) set.copy_stored_pages(images.start());
    auto disk = pages({"", "otra página del disco", "la última del disco"});
    std::vector<std::pair<std::size_t, std::size_t>> numbered;  // (want, queue) places
    for (int i = 1; i <= 300; ++i) {
      std::string bytes = i % 97 == 0 ? std::string() : "página " + std::to_string(i) + std::string(i % 13 * 50, 'x');
      std::vector<std::size_t> places;
      if (i % 10 == 1) {
        places.push_back(bytes.size());
        bytes += "Pagina xxxxx de xxxxx";
      }
      ASSERT_TRUE(set.store(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), places,
                            rt::report::default_page_files()));
      files.push_back(set.files().back());
      if (!bytes.empty()) want.push_back(bytes);
      if (!places.empty()) numbered.emplace_back(want.size() - 1, files.size());
      if (i == 150) {  // pages of another program in the middle
        files.insert(files.end(), disk.begin(), disk.begin() + 2);
        want.push_back("otra página del disco");
      }
    }
    files.push_back(disk[2]);
    want.push_back("la última del disco");
    ASSERT_TRUE(set.flush());
    char text[32];
    for (auto [w, page] : numbered) {
      std::snprintf(text, sizeof text, "Pagina %5zu de %5zu", page, files.size());
      want[w].replace(want[w].size() - 21, 21, text);
    }
  }
  // Waits (a while at most) for the image written behind the report's back.
  bool appears(int k) const {
    for (int tries = 0; tries < 3000; ++tries) {
      if (std::filesystem::exists(zelk::page_image_name(k))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir->file("out")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  rt::report::PageSet set;
  zelk::ImagesAhead images;
  std::vector<std::string> files;  // the preview's queue
  std::vector<std::string> want;   // the images' bytes, numbered, in order
};

class ManyPagesTest : public ManyPages, public ::testing::WithParamInterface<bool> {};

TEST_P(ManyPagesTest, EveryImageIsItsPageInPageOrderAndTheListNamesThemAll) {
  fill(GetParam());
  auto names = queue(files);
  zelk::OutputFaults faults;
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults, &images);
  ASSERT_EQ(out.copied, static_cast<int>(want.size()));
  // Written ahead, in this test's queue: the stored pages up to the other program's, whose image
  // takes a number the store's pages after it did not know.
  EXPECT_EQ(out.ahead, GetParam() ? 149 : 0);
  EXPECT_TRUE(out.list_written);
  EXPECT_FALSE(faults.told());
  std::string list = geometry + "\n";
  std::vector<std::string> images;
  for (std::size_t k = 1; k <= want.size(); ++k) {
    images.push_back(zelk::page_image_name(static_cast<int>(k)));
    EXPECT_EQ(slurp(images.back()), want[k - 1]) << images.back();
    list += images.back() + "\n";
  }
  EXPECT_EQ(slurp(dir->file("out/B.wsy")), list);
  EXPECT_EQ(left().size(), want.size() + 1);  // nothing partial left beside them
  auto written = kep55::written_files();
  ASSERT_GE(written.size(), images.size());
  std::vector<std::string> tail(written.end() - static_cast<std::ptrdiff_t>(images.size()), written.end());
  EXPECT_EQ(tail, images);  // each image recorded, in page order
}

// Two images cannot be written (a folder in the way of each): the first in page order is told,
// and no image and no list are left, whatever order the copies ran in.
TEST_P(ManyPagesTest, AnImageThatCannotBeWrittenInTheMiddleLeavesNothing) {
  std::filesystem::create_directories(dir->file("out/B123.wmf"));
  std::filesystem::create_directories(dir->file("out/B260.wmf"));
  spit(dir->file("out/B.wsy"), geometry + "\nB001.wmf\n");  // left by an earlier run
  fill(GetParam());
  if (GetParam()) {
    EXPECT_TRUE(appears(122));
  }
  auto names = queue(files);
  zelk::OutputFaults faults("wel:acu610r");
  const std::size_t before = kep55::run_outputs().size();
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults, &images);
  EXPECT_EQ(out.copied, 0);
  EXPECT_FALSE(out.list_written);
  EXPECT_EQ(left(), (std::vector<std::string>{"B123.wmf", "B260.wmf"}));
  auto outputs = kep55::run_outputs();
  ASSERT_EQ(outputs.size(), before + 2);
  EXPECT_EQ(outputs[before].state, kep55::OutputState::NotWritten);
  EXPECT_EQ(outputs[before].what, dir->file("out/B123.wmf"));
  EXPECT_NE(outputs[before].why.find("carpeta"), std::string::npos) << outputs[before].why;
  EXPECT_EQ(outputs[before + 1].what, dir->file("out/B.wsy"));
  EXPECT_EQ(boxes_containing("B123.wmf"), 1);
  EXPECT_EQ(boxes_containing("B260.wmf"), 0);
}

INSTANTIATE_TEST_SUITE_P(Images, ManyPagesTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "WrittenWhileTheReportRuns" : "WrittenAtTheEnd"; });

using ImagesAheadTest = ManyPages;

// An image written ahead that is no longer the file written (removed, or another file put under
// its name) is copied again; one that is still the same file is only numbered.
TEST_F(ImagesAheadTest, AnImageChangedSinceItWasWrittenIsCopiedAgain) {
  fill(true);
  ASSERT_TRUE(appears(11));
  std::filesystem::remove(dir->file("out/B005.wmf"));
  std::filesystem::remove(dir->file("out/B011.wmf"));
  spit(dir->file("out/B011.wmf"), "otro programa");
  auto names = queue(files);
  zelk::OutputFaults faults;
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults, &images);
  ASSERT_TRUE(out.list_written);
  for (int k : {1, 5, 11, 12})
    EXPECT_EQ(slurp(zelk::page_image_name(k)), want[static_cast<std::size_t>(k - 1)]) << k;
  EXPECT_EQ(left().size(), want.size() + 1);
}

// The delivery fails at an image written ahead (a folder put in its place since): the images
// written ahead after it, never reached, go too.
TEST_F(ImagesAheadTest, AFailureAtTheEndLeavesNoImageWrittenAhead) {
  fill(true);
  ASSERT_TRUE(appears(280));
  std::filesystem::remove(dir->file("out/B200.wmf"));
  std::filesystem::create_directories(dir->file("out/B200.wmf"));
  auto names = queue(files);
  zelk::OutputFaults faults("wel:acu610r");
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults, &images);
  EXPECT_EQ(out.copied, 0);
  EXPECT_FALSE(out.list_written);
  EXPECT_EQ(left(), std::vector<std::string>{"B200.wmf"});
  EXPECT_EQ(boxes_containing("B200.wmf"), 1);
}

// A run that never delivers (its images not taken, or a destination that makes none) leaves no
// image written ahead, and none is written after.
TEST_F(ImagesAheadTest, ImagesNotDeliveredAreRemoved) {
  spit(dir->file("out/B.wsy"), geometry + "\nB001.wmf\n");  // left by an earlier run
  fill(true);
  ASSERT_TRUE(appears(static_cast<int>(want.size()) - 2));
  ASSERT_EQ(left().size(), want.size() - 2);  // the disk's pages wait for the end; the old list is gone
  EXPECT_NE(images.start(), nullptr);          // a new run: the last one's images go
  EXPECT_TRUE(left().empty());
  const std::string more = "una página más";
  ASSERT_TRUE(set.store(std::span(reinterpret_cast<const std::uint8_t*>(more.data()), more.size()), {},
                        rt::report::default_page_files()));
  ASSERT_TRUE(set.flush());
  EXPECT_TRUE(left().empty());  // the old run's set tells no one any more
  kep55::KEP_DESTINO = "Archivo";
  EXPECT_EQ(images.start(), nullptr);
  {
    rt::report::PageSet other;
    ASSERT_TRUE(rt::report::PageSet::create(dir->path().string(), other));
    zelk::ImagesAhead run;
    kep55::KEP_DESTINO = "Email";
    other.copy_stored_pages(run.start());
    ASSERT_TRUE(other.store(std::span(reinterpret_cast<const std::uint8_t*>(more.data()), more.size()), {},
                            rt::report::default_page_files()));
    ASSERT_TRUE(other.flush());
    ASSERT_TRUE(appears(1));
    EXPECT_EQ(left(), std::vector<std::string>{"B001.wmf"});
  }
  EXPECT_TRUE(left().empty());
  kep55::KEP_DESTINO = "MetaFile";
}

}  // namespace
