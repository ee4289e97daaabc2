// The standard report frame through WEL:ACU610R: the printer switched for "Disco" and restored on
// every way out, Alt+F11 during the run, the destination read again on the next call.
#include "zelk/report_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "rt/decimal.h"
#include "rt/registry.h"
#include "rt/stop.h"
#include "rt/report/printer.h"
#include "rt/report/wmf.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

namespace fs = std::filesystem;

// Drives standard reports through scripted windows and checks what a run leaves behind: output
// files, messages, the response and the printer settings. The base fixture prepares globals and
// rows, then a test grants a right, builds a script, installs it and starts the report, so the
// script has to be in place before the run. Some tests call WEL:ACU610R by name; the others run a
// small report object directly and read its counters afterwards. The printer is shared by the
// whole program, so it is reset on both sides of each test.
class ReportFrameTest : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    kep55::set_documents_folder(dir->file("docs"));
    // Both ends of the range are the same (0001, 2024, 01, 01), and the ACU row added below
    // carries these values with type 01 and class M1. Change one side and the other has to follow,
    // or the report finds no row.
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:DESDE", "0001"},  {"GLO:HASTA", "0001"},   {"GLO:ANO_D", "2024"}, {"GLO:MES_D", "01"},
        {"GLO:PRD_D", "01"},    {"GLO:ANO_H", "2024"},   {"GLO:MES_H", "01"},   {"GLO:PRD_H", "01"},
        {"GLO:TIPO_NOM", "01"}, {"GLO:CLASE_NOM", "M1"}, {"GLO:SINNOM", "0"},   {"GLO:DRIVERPEGAR", "||"}};
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("ACU", {{"EMPLEADO", "E1"},
                {"CONCEPTO", "0001"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"VALOR", "10"}});
    rt::report::Printer::global().reset();
    // A device name of the test's own: the later checks for "Oficina" can tell a restored printer
    // from one that was merely reset.
    rt::report::Printer::global().set_device("Oficina");
  }
  void TearDown() override {
    rt::report::Printer::global().reset();
    ModuleTest::TearDown();
  }
  // Used as a whole name or as a prefix, depending on the destination: "Disco" writes B itself,
  // "MetaFile" writes B001.wmf and B.wsy, "Archivo" writes B.syt.
  std::string base() const { return dir->file("B"); }
  // Only adds steps to the script; they are played once the script is installed and a report opens
  // the window.
  void destination(rt::ui::Script& s, const std::string& destino) {
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", destino)
        .type("?KEP:TMPFILE", base())
        .type("?KEP:GENPRINT", "PDF")
        .press("?Aceptar");
  }
};

TEST_F(ReportFrameTest, DiscoPrintsIntoTheFileAndThePrinterComesBack) {
  grant("wel:acu610r");
  rt::ui::Script s;
  destination(s, "Disco");
  s.preview("WEL:ACU610R").print();
  install(s);
  // Done says that the procedure was called, not that the report succeeded: the failed Init below
  // also gives Done. The outcome is in GLOBALRESPONSE.
  ASSERT_EQ(zelk::call_procedure("WEL:ACU610R"), zelk::CallResult::Done);
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCompleted);
  EXPECT_EQ(kep55::KEP_SAVPRINTER.get().clip(), "Oficina");
  std::ifstream pdf(base(), std::ios::binary);
  // If the file is missing, read leaves the four zero bytes as they are and the comparison fails,
  // so no separate check for existence is needed.
  std::string magic(4, '\0');
  pdf.read(magic.data(), 4);
  EXPECT_EQ(magic, "%PDF");
  const rt::report::PrintSettings after = rt::report::Printer::global().settings();
  EXPECT_EQ(after.device, "Oficina");
  EXPECT_FALSE(after.to_file);
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(ReportFrameTest, AFailedInitRestoresThePrinterToo) {
  grant("otro:proceso");  // no right to the report: Init fails after the switch
  rt::ui::Script s;
  destination(s, "Disco");
  install(s);
  ASSERT_EQ(zelk::call_procedure("WEL:ACU610R"), zelk::CallResult::Done);
  EXPECT_NE(rt::GLOBALRESPONSE.get(), rt::RequestCompleted);
  // Neither a preview nor a file: the run ended before it produced output, yet the switch made for
  // "Disco" still has to be undone.
  EXPECT_TRUE(headless->previews().empty());
  EXPECT_FALSE(fs::exists(base()));
  EXPECT_EQ(rt::report::Printer::global().settings().device, "Oficina");
  EXPECT_FALSE(rt::report::Printer::global().to_file());
}

TEST_F(ReportFrameTest, AltF11OpensTheDocumentOfTheReport) {
  grant("wel:acu610r");
  rt::ui::Script s;
  destination(s, "Pantalla");
  s.window("Generando Reportes...").key("Alt+F11");
  install(s);
  ASSERT_EQ(zelk::call_procedure("WEL:ACU610R"), zelk::CallResult::Done);
  // Both spellings, with the underscore and with the colon, must be in the same message. Other
  // messages may come before or after it.
  bool asked = false;
  for (const auto& m : headless->messages())
    if (m.request.box.text.find("wel_acu610r") != std::string::npos &&
        m.request.box.text.find("wel:acu610r") != std::string::npos)
      asked = true;
  EXPECT_TRUE(asked) << "no document box for wel_acu610r";
}

// A report of the frame's own over the layout of WEL:ACU610R, driven by the one-pass view.
class OnePassReport final : public zelk::StandardReport {
 public:
  // The key under which the tests grant the right and set the rules of the Cancel button.
  std::string_view ProcedureKey() const override { return "test:onepass"; }
  std::string_view ProcedureName() const override { return "TEST:ONEPASS"; }
  std::string_view Module() const override { return "ZELK008"; }
  int takes = 0;
  // 0 lets the record through to TakeRecord; the filter test sets 2, which keeps it out.
  int validate_answer = 0;
  bool cancel_rights = false;
  bool CancelButtonRights() const override { return cancel_rights; }
  std::string filter = zelk::one_pass_filter();
  // Address of the text file seen by TakeRecord, kept just to compare two runs; it is not read
  // through.
  const void* text_file = nullptr;

 private:
  rt::Decimal<13, 2> d1, d2, d3;
  rt::CString<41> text;
  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEVENGA", d1);
    vars.bind_value("LOC:DEDUCE", d2);
    vars.bind_value("LOC:NETO", d3);
    vars.bind_value("LOC:STRING", text);
  }
  rt::data::Status OpenFiles() override { return vord55::Relate_VSV.Open(); }
  void CloseFiles() override { vord55::Relate_VSV.Close(); }
  zelk::ReportDriver Driver() override { return zelk::OnePassDriver(); }
  bool BuildFilter(std::string& f, std::string& order) override {
    f = filter;
    order.clear();
    return true;
  }
  int ValidateRecord() override { return validate_answer; }
  // One record prints as many rows as details asks for, so a single VSV row can fill several
  // pages. The loop ends early when the yield or Print answers false, and printed counts the rows
  // whose Print succeeded.
  void TakeRecord() override {
    ++takes;
    text_file = &ASC4();
    for (int i = 0; i < details; ++i) {
      // From yield_at on the window's events are taken at every other row: "Cancel" among them.
      if (yield_at >= 0 && i >= yield_at && !ProgressYield(0)) break;
      if (!Print("?DETAIL1")) break;
      ++printed;
      // A value with line breaks in it, as a name typed with one could hold.
      Line().text("fila " + std::to_string(i) + "\r\nsigue").text("a\nb");
      AddLine();
      // Asked after AddLine, so the row that raises the stop is still in the file: stop_at 149
      // leaves rows 0 to 149, which is 150 lines.
      if (i == stop_at) rt::request_stop(SIGTERM);
    }
  }

 public:
  // -1 switches the yield or the stop off. With yield_at 0 the loop yields from its first row.
  int details = 0, yield_at = -1, printed = 0, stop_at = -1;
};

class OnePassTest : public ReportFrameTest {
 protected:
  void SetUp() override {
    ReportFrameTest::SetUp();
    grant("test:onepass");
  }
  // Calls Run on the object itself, so the result is the response byte and not a CallResult.
  rt::BYTE run(OnePassReport& r) {
    rt::ui::Script s;
    destination(s, "Pantalla");
    install(s);
    return r.Run();
  }
};

TEST_F(OnePassTest, ALogoThatCannotBeShownIsToldAndTheReportGoesOn) {
  const std::string bad = dir->file("logo.png");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // report opens it.
  std::ofstream(bad) << "no es una imagen";
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  OnePassReport r;
  r.details = 1;
  rt::ui::Script s;
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", "Pantalla")
      .type("?KEP:TMPFILE", base())
      .type("?KEP:LOGO", bad)
      .press("?Aceptar");
  s.on_message("no se puede mostrar", rt::ui::ButtonOk);
  install(s);
  const rt::BYTE answer = r.Run();
  // The path typed in the window stays in this global. It is cleared before the ASSERT, which
  // could leave the test early and pass the bad logo on to later ones.
  kep55::KEP_LOGO = "";
  EXPECT_EQ(answer, rt::RequestCompleted);
  EXPECT_EQ(r.printed, 1);
  ASSERT_EQ(headless->messages().size(), 1u);
  EXPECT_NE(headless->messages()[0].request.box.text.find(bad), std::string::npos);
}

TEST_F(OnePassTest, TheGroupsRulesReachTheCancelButtonOnlyOfReportsThatHaveThem) {
  // With rights, noejec "1" hides the button, and ver "d" turns that into visible but disabled;
  // "2" and "0" leave it alone. The last case repeats the rule of the first without rights, and
  // nothing changes.
  struct Case {
    bool has_rights;
    const char *noejec, *ver;
    bool hidden, disabled;
  } cases[] = {
      {true, "1", "", true, false},  {true, "1", "d", false, true}, {true, "2", "X", false, false},
      {true, "0", "", false, false}, {false, "1", "", false, false},
  };
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  for (const Case& c : cases) {
    rule("test:onepass", "?Progress:Cancel", c.noejec, c.ver);
    OnePassReport r;
    r.cancel_rights = c.has_rights;
    run(r);
    auto v = headless->last_view("Generando Reportes...");
    ASSERT_TRUE(v);
    const auto* cancel = v->find("?Progress:Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->hidden, c.hidden) << c.noejec << c.ver << c.has_rights;
    EXPECT_EQ(cancel->disabled, c.disabled) << c.noejec << c.ver << c.has_rights;
  }
}

TEST_F(OnePassTest, TheRptLogoRowGivesExactlyOneTakeRecordAndWithoutItNone) {
  add("VSV", {{"IDVARIABLE", "Otra:Variable"}, {"VALOR", "x"}});
  OnePassReport without;
  EXPECT_EQ(run(without), rt::RequestCompleted);
  EXPECT_EQ(without.takes, 0);
  // Both rows are now in the table, so a count of one also shows that the other variable is
  // filtered out.
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}, {"VALOR", "DOVREN.JPG"}});
  OnePassReport with;
  EXPECT_EQ(run(with), rt::RequestCompleted);
  EXPECT_EQ(with.takes, 1);
  OnePassReport filtered;
  filtered.validate_answer = 2;
  run(filtered);
  EXPECT_EQ(filtered.takes, 0);
}

TEST_F(OnePassTest, ASecondCallOnTheThreadReusesItsTextFile) {
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}, {"VALOR", "DOVREN.JPG"}});
  OnePassReport first, second;
  run(first);
  run(second);
  // Two null pointers would compare equal, so the first must be known to be set.
  ASSERT_NE(first.text_file, nullptr);
  EXPECT_EQ(first.text_file, second.text_file);
}

TEST_F(OnePassTest, PagesMadeBeforeCancelAreStillNumberedCopiedAndListed) {
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}, {"VALOR", "DOVREN.JPG"}});
  OnePassReport r;
  r.details = 200;
  r.yield_at = 100;  // 100 details: three pages
  rt::ui::Script s;
  destination(s, "MetaFile");
  s.window("Generando Reportes...").ticks(1).press("?Progress:Cancel");
  install(s);
  EXPECT_EQ(r.Run(), rt::RequestCancelled);
  // Rows 0 to 99 print without a yield. Row 100 yields and still prints, the next row meets the
  // cancel: 101 in all.
  EXPECT_EQ(r.printed, 101);
  EXPECT_TRUE(headless->previews().empty());  // the preview is the completed run's only
  std::vector<std::string> list;
  std::ifstream in(base() + ".wsy");
  for (std::string l; std::getline(in, l);) list.push_back(l);
  // The geometry line and at least two images; the loop below starts at 1 to skip the former.
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(list[0], zelk::geometry_line("ZELK008"));
  for (std::size_t k = 1; k < list.size(); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d.wmf", static_cast<int>(k % 1000));
    EXPECT_EQ(list[k], base() + name);
    // Image k is page k.
    rt::report::WmfPage page;
    ASSERT_TRUE(rt::report::read_wmf_file(list[k], page)) << list[k];
    char number[64];
    // The number is padded to four places, so page 1 reads "Pagina", one space, three more of
    // padding, and "1".
    std::snprintf(number, sizeof number, "Pagina %4zu", k);
    const auto texts = page.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), number), texts.end()) << list[k];
  }
  for (const auto& e : fs::directory_iterator(dir->path()))
    EXPECT_EQ(e.path().string().find(".incompleto"), std::string::npos) << e.path();
  // No step left over proves that Cancel was really pressed.
  EXPECT_TRUE(headless->unused_steps().empty());
}

// The LineFile is under its name only when the report walked to its end; "Cancel" and a stop
// asked from outside (a signal to the program) leave it only under the name that says so.
TEST_F(OnePassTest, TheLineFileIsWholeOnlyWhenTheReportIs) {
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}, {"VALOR", "DOVREN.JPG"}});
  struct Case {
    const char* how;
    bool cancel;
    int stop_at;
    rt::BYTE response;
    std::size_t lines;
    bool whole;
  } cases[] = {{"completed", false, -1, rt::RequestCompleted, 200, true},
               {"cancel", true, -1, rt::RequestCancelled, 101, false},
               {"stop asked", false, 149, rt::RequestCancelled, 150, false}};
  for (const Case& c : cases) {
    // The cases share one base name; a file left by the case before would upset the check on the
    // other name.
    fs::remove(base() + ".syt");
    fs::remove(base() + ".syt.incompleto");
    OnePassReport r;
    r.details = 200;
    // Without a cancel the loop yields from row 0, which gives the run a chance to notice the
    // stop.
    r.yield_at = c.cancel ? 100 : 0;
    r.stop_at = c.stop_at;
    rt::ui::Script s;
    destination(s, "Archivo");
    if (c.cancel) s.window("Generando Reportes...").ticks(1).press("?Progress:Cancel");
    install(s);
    EXPECT_EQ(r.Run(), c.response) << c.how;
    // The request outlives the run and would cancel the next report too.
    rt::clear_stop_request();
    const std::string file = base() + (c.whole ? ".syt" : ".syt.incompleto");
    EXPECT_FALSE(fs::exists(base() + (c.whole ? ".syt.incompleto" : ".syt"))) << c.how;
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), c.lines) << c.how;
    // Row 1 was given as "fila 1\r\nsigue" and "a\nb". Each CR and LF becomes one space, hence the
    // two after the 1, and a comma closes each field.
    EXPECT_EQ(lines[1], "fila 1  sigue,a b,") << c.how;
    EXPECT_EQ(kep55::run_outputs().back().state,
              c.whole ? kep55::OutputState::Written : kep55::OutputState::Incomplete)
        << c.how;
  }
}

TEST_F(OnePassTest, AFilterPastTheLimitIsToldAndTheReportDoesNotRun) {
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}, {"VALOR", "DOVREN.JPG"}});
  OnePassReport r;
  // The parentheses alone number 10040, one more than the 10039 looked for in the message,
  // whatever the length of the part before them.
  r.filter = zelk::one_pass_filter() + " AND " + std::string(10040, '(');
  EXPECT_EQ(run(r), rt::RequestCancelled);
  EXPECT_EQ(r.takes, 0);
  bool told = false;
  for (const auto& m : headless->messages())
    if (m.request.box.text.find("10039") != std::string::npos) told = true;
  EXPECT_TRUE(told);
}

TEST_F(ReportFrameTest, TheUsersFontAndLandscapeReachThePages) {
  grant("wel:acu610r");
  rt::ui::Script s;
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", "MetaFile")
      .type("?KEP:TMPFILE", base())
      .check("?KEP:SLCFONT", true)
      .choose("?KEP:TYPEFACE", "Courier New")
      .check("?KEP:LANDSCAPE", true)
      .press("?Aceptar");
  install(s);
  ASSERT_EQ(zelk::call_procedure("WEL:ACU610R"), zelk::CallResult::Done);
  rt::report::WmfPage page;
  ASSERT_TRUE(rt::report::read_wmf_file(base() + "001.wmf", page));
  // Letter paper on its side in thousandths of an inch: 11 by 8.5.
  EXPECT_EQ(page.width, 11000);
  EXPECT_EQ(page.height, 8500);
  // An empty font list would let the loop below pass without checking anything.
  ASSERT_FALSE(page.fonts.empty());
  for (const auto& f : page.fonts) EXPECT_EQ(f.face, "Courier New");
  // errors()[0] is evaluated only when the expectation fails, that is, when there is an element to
  // show.
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
}

TEST_F(ReportFrameTest, TheGeometryLineComesFromTheReportsLayout) {
  EXPECT_EQ(zelk::geometry_line("ZELK008"),
            "#REPORT,AT(375,1625,7813,8729),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)");
  // A module without a layout gives an empty line, not an error.
  EXPECT_EQ(zelk::geometry_line("NOSUCH"), "");
}

}  // namespace
