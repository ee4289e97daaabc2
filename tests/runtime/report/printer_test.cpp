/*
 * Prints a small finished report through print_pages, into a file, into refusals and, where the
 * environment names one, to a real CUPS queue. Each test starts from the page files that SetUp
 * leaves behind and passes them on with a PrintSettings, either its own or the one held by the
 * process-wide Printer. As that Printer outlives a test, it is reset before and after each one.
 */
#include "rt/report/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "rt/report/report.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    ReportLayout l;
    ASSERT_TRUE(parse_report(R"({"at": [500, 1000, 7500, 1000], "bands": [
      {"kind": "detail", "name": "?D", "at": [null, null, null, 200], "controls": [
        {"type": "string", "use": "N", "picture": "s30", "at": [0, 0, 3000, 180]}]}]})",
                             l));
    vars.add("N", "text");
    ASSERT_TRUE(rpt.open(l, vars.bindings(), {dir.path(), "", nullptr}));
    // The detail area is 1000 high and a row 200, so five rows fill a page and the seven take two.
    // Finding rows 1 and 7 later shows that both pages were printed.
    for (int i = 1; i <= 7; ++i) {
      vars.set("N", "Empleado " + std::to_string(i));
      ASSERT_TRUE(rpt.print("?D"));
    }
    ASSERT_TRUE(rpt.finish());
    Printer::global().reset();
  }
  void TearDown() override { Printer::global().reset(); }
  test::Vars vars;
  test::ScratchDir dir;
  Report rpt;
};

TEST_F(Printing, SwitchingTheDeviceAndPrintingIntoAFile) {
  Printer& p = Printer::global();
  const std::string saved = p.device();  // what a report keeps before it switches
  p.set_device("GENERICA   ");
  p.set_copies(2);
  p.set_to_file(true);
  // The padding has to be trimmed from the file name as from the device: pdftotext below opens the
  // name without spaces.
  p.set_file(dir.file("disco.pdf") + "   ");
  EXPECT_EQ(p.device(), "GENERICA");
  EXPECT_EQ(p.copies(), 2);
  p.set_copies(0);
  EXPECT_EQ(p.copies(), 1);
  ASSERT_TRUE(print_pages(rpt.pages().files(), p.settings()));
  std::string text;
  ASSERT_EQ(test::run_command("pdftotext '" + dir.file("disco.pdf") + "' -", &text), 0);
  EXPECT_NE(text.find("Empleado 1"), std::string::npos);
  EXPECT_NE(text.find("Empleado 7"), std::string::npos);
  p.reset();
  EXPECT_EQ(p.device(), saved);
}

TEST_F(Printing, RefusalsAreValues) {
  PrintSettings s;
  s.to_file = true;
  EXPECT_EQ(print_pages(rpt.pages().files(), s).fault, Fault::Print);  // no file named
  EXPECT_FALSE(print_pages({}, s));
  // Only a machine without queues runs this part; the refusal must name the device asked for.
  if (printer_names().empty()) {
    s = PrintSettings{};
    s.device = "ZELK_NO_SUCH_QUEUE";
    Status st = print_pages(rpt.pages().files(), s);
    EXPECT_EQ(st.fault, Fault::Print);
    EXPECT_NE(st.message.find("ZELK_NO_SUCH_QUEUE"), std::string::npos) << st.message;
  }
}

TEST_F(Printing, ThroughACupsQueue) {
  const char* queue = std::getenv("ZELK_TEST_PRINTER");
  if (!queue || !*queue) GTEST_SKIP() << "set ZELK_TEST_PRINTER to a CUPS queue that may receive a test job";
  const auto names = printer_names();
  if (std::find(names.begin(), names.end(), queue) == names.end())
    GTEST_SKIP() << "CUPS has no queue named " << queue;
  PrintSettings s;
  s.device = queue;
  s.copies = 1;
  Status st = print_pages(rpt.pages().files(), s, "ZELK prueba");
  EXPECT_TRUE(st) << st.message;
}

}  // namespace
}  // namespace rt::report
