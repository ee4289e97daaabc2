// Printing a report: from the preview's answer, at once without a preview, into the "Disco" PDF
// file, and a print that fails.
#include <gtest/gtest.h>

#include <filesystem>

#include "rptcls_test.h"
#include "rt/report/printer.h"
#include "rt/thread.h"

namespace {

using rptcls::RunOptions;
using rptcls::RunResult;
using rt::ui::Script;
using ReportPrintTest = rptcls::ReportTest;

// The text of a PDF, one entry per page.
std::vector<std::string> pdf_pages(const std::string& pdf) {
  // Extracts the text with pdftotext, which ends each page with a form feed. Cutting at those
  // gives one entry per page, blank pages included, and whatever follows the last form feed is not
  // counted as a page.
  std::string out;
  EXPECT_EQ(rptcls::run_command("pdftotext -layout '" + pdf + "' - 2>/dev/null", &out), 0) << pdf;
  std::vector<std::string> pages;
  std::size_t at = 0, ff;
  while ((ff = out.find('\f', at)) != std::string::npos) {
    pages.push_back(out.substr(at, ff - at));
    at = ff + 1;
  }
  return pages;
}

TEST_F(ReportPrintTest, PrintChosenInThePreviewWritesTheDiskFile) {
  rptcls::Scratch out;
  const std::string pdf = out.file("informe.pdf");
  // The printer is one object shared by the whole process, so its device and target file are set
  // before the run that will use them.
  auto& printer = rt::report::Printer::global();
  // "Disco": the generic printer into the named file
  printer.set_device("GENERICA");
  printer.set_to_file(true);
  printer.set_file(pdf);
  Script s;
  s.preview(rptcls::kProcedure).print();
  install(s);
  RunOptions o;
  o.copies = 2;
  RunResult r = rptcls::run_report(o);
  ASSERT_EQ(r.response, rt::RequestCompleted);
  // The two copies are passed on to the printer, yet the file still holds each page once: 3 pages,
  // not 6.
  EXPECT_EQ(printer.copies(), 2);
  auto previews = headless->previews();
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews[0].answer, rt::ui::PreviewAnswer::Print);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  auto pages = pdf_pages(pdf);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("Listado de Conceptos"), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("Concepto 0002"), std::string::npos) << pages[0];
  // The report's total stands on the last page, so finding it there shows that the file is
  // complete and in order.
  EXPECT_NE(pages[2].find("1276.25"), std::string::npos) << pages[2];
  EXPECT_TRUE(messages().empty());
  // the pages were printed before the queue was emptied
  for (auto& f : r.queue) EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

TEST_F(ReportPrintTest, ClosingThePreviewPrintsNothing) {
  rptcls::Scratch out;
  auto& printer = rt::report::Printer::global();
  // A target file is set although nothing should be printed: a print made by mistake would leave a
  // file for the last check to find.
  printer.set_to_file(true);
  printer.set_file(out.file("informe.pdf"));
  RunResult r = rptcls::run_report({});  // no scene: the preview is closed
  ASSERT_EQ(r.response, rt::RequestCompleted);
  ASSERT_EQ(headless->previews().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(out.file("informe.pdf")));
}

TEST_F(ReportPrintTest, WithoutPreviewThePagesGoToThePrinterAtOnce) {
  for (int how = 0; how < 2; ++how) {
    // Each pass gets its own folder, so a PDF left by the first way of printing cannot satisfy the
    // check of the second.
    rptcls::Scratch out;
    auto& printer = rt::report::Printer::global();
    printer.set_to_file(true);
    printer.set_file(out.file("informe.pdf"));
    RunOptions o;
    if (how == 0)
      o.print_without_preview = true;
    else
      o.viewer = false;  // a report without a preview
    install(Script{});
    RunResult r = rptcls::run_report(o);
    ASSERT_EQ(r.response, rt::RequestCompleted) << how;
    EXPECT_TRUE(headless->previews().empty()) << how;
    EXPECT_EQ(pdf_pages(out.file("informe.pdf")).size(), 3u) << how;
  }
}

TEST_F(ReportPrintTest, ACancelledRunPrintsNothing) {
  rptcls::Scratch out;
  auto& printer = rt::report::Printer::global();
  printer.set_to_file(true);
  printer.set_file(out.file("informe.pdf"));
  Script s;
  s.window(rptcls::kProcedure).ticks(1).press("?Progress:Cancel");
  install(s);
  RunOptions o;
  // Without a preview a completed run would print at once, so the absent file shows that the
  // cancelled outcome alone holds back the printing.
  o.print_without_preview = true;
  // Two records per timer event and one tick before the press: the cancel arrives after two
  // records, with pages begun but most of the walk still ahead.
  o.per_cycle = 2;
  o.timer = 100;
  RunResult r = rptcls::run_report(o);
  EXPECT_EQ(r.response, rt::RequestCancelled);
  EXPECT_FALSE(std::filesystem::exists(out.file("informe.pdf")));
}

TEST_F(ReportPrintTest, APrintThatFailsIsTold) {
  auto& printer = rt::report::Printer::global();
  printer.set_to_file(true);
  // The folder does not exist, so the printer cannot create its file and the failure comes only
  // after the user has chosen to print.
  printer.set_file("/no-such-folder-rptcls/informe.pdf");
  Script s;
  s.preview(rptcls::kProcedure).print();
  install(s);
  RunResult r = rptcls::run_report({});
  // The report itself ran to its end, so a failed print does not change its response; the failure
  // reaches the user as one message box whose text names the path.
  EXPECT_EQ(r.response, rt::RequestCompleted);
  auto m = headless->messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].request.box.caption, "Imprimir");
  EXPECT_NE(m[0].request.box.text.find("no-such-folder-rptcls"), std::string::npos) << m[0].request.box.text;
}

}  // namespace
