// The report's output files: destination compares, names, recreating empty, the LineFile line,
// DeliverPages with its page images, page list and mail, and faults told once per run.
#include "zelk/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kep55/kep55.h"
#include "rt/decimal.h"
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
  asc4.record() = "new,";
  zelk::add_record(asc4, faults);
  asc4.close();
  EXPECT_EQ(slurp(name), "new,\n");
  EXPECT_FALSE(faults.told());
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

TEST_F(OutputFilesTest, ImagesThatCannotBeWrittenAreToldOnceAndTheListStillTried) {
  kep55::KEP_DESTINO = "MetaFile";
  kep55::KEP_TMPFILE = dir->file("missing/folder/B");
  auto names = queue(pages({"a", "b", "c"}));
  zelk::OutputFaults faults("wel:acu610r");
  zelk::DeliveryOutcome out = zelk::DeliverPages(names, asc4, geometry, faults);
  EXPECT_EQ(out.copied, 3);
  EXPECT_FALSE(out.list_written);
  EXPECT_EQ(faults.count(), 4);  // three images and the list
  EXPECT_EQ(boxes_containing("No se pudo escribir el archivo"), 1);
}

}  // namespace
