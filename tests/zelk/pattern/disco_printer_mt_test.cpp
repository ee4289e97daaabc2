// A "Disco" run prints into its own file through its own printer: a report that prints meanwhile on
// another thread (its preview in another window) and every report after it print where the user's
// printer is.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/report/printer.h"
#include "rt/thread.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

namespace fs = std::filesystem;

// The headless Display, except that the first preview waits until it is let go.
class HeldPreview : public rt::ui::HeadlessDisplay {
 public:
  using HeadlessDisplay::HeadlessDisplay;
  rt::ui::PreviewAnswer show_preview(rt::ui::PreviewModel& preview) override {
    gate.pass_first();
    return HeadlessDisplay::show_preview(preview);
  }
  zelktest::Gate gate;
};

// Runs pdftotext through the shell and collects what it prints. Its error output is dropped, so a
// missing tool or an unreadable PDF gives an empty string instead of a failure. The path stands
// between single quotes and so must hold none itself.
std::string pdf_text(const std::string& pdf) {
  std::string text;
  if (FILE* p = ::popen(("pdftotext '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

class DiscoPrinter : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    grant("wel:acu610r");
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:DESDE", "0001"},  {"GLO:HASTA", "0002"},   {"GLO:ANO_D", "2024"}, {"GLO:MES_D", "01"},
        {"GLO:PRD_D", "01"},    {"GLO:ANO_H", "2024"},   {"GLO:MES_H", "01"},   {"GLO:PRD_H", "01"},
        {"GLO:TIPO_NOM", "01"}, {"GLO:CLASE_NOM", "M1"}, {"GLO:SINNOM", "0"},   {"GLO:DRIVERPEGAR", "||"}};
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("CPT", {{"CONCEPTO", "0002"}, {"DESCRIPCION", "Prima"}, {"TIPO", "1"}});
    // The value shows which concept was printed: c[3] is the last digit, so "0001" gets 111111 and
    // "0002" gets 222222. The checks on the PDF text rest on this.
    for (const char* c : {"0001", "0002"})
      add("ACU", {{"EMPLEADO", "E1"}, {"CONCEPTO", c}, {"ANO", "2024"}, {"MES", "01"}, {"PERIODO", "01"},
                  {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"VALOR", c[3] == '1' ? "111111" : "222222"}});
    // The user's printer prints into a file of its own here, so that where a print went shows.
    rt::report::Printer& p = rt::report::Printer::global();
    p.reset();
    p.set_device("Oficina");
    p.set_to_file(true);
    p.set_file(dir->file("oficina.pdf"));
  }
  void TearDown() override {
    // The printer is shared by the whole process. Without the reset, the next test would start
    // with this one's device and file.
    rt::report::Printer::global().reset();
    ModuleTest::TearDown();
  }
  // Queues the answers to one destination window. Each run opens its own, so the calls must stand
  // in the order in which the runs start.
  static void destination(rt::ui::Script& s, const std::string& destino, const std::string& base) {
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", destino)
        .type("?KEP:TMPFILE", base)
        .type("?KEP:GENPRINT", "PDF")
        .press("?Aceptar");
  }
};

TEST_F(DiscoPrinter, APrintDuringAndAfterADiscoRunGoesToTheUsersPrinter) {
  const std::string disco = dir->file("disco");
  rt::ui::Script s;
  destination(s, "Disco", disco);
  destination(s, "Vista previa", dir->file("b"));
  // Both previews get the same answer, so it does not matter that the second run reaches its
  // answer while the first is held.
  s.preview("WEL:ACU610R").print();
  s.preview("WEL:ACU610R").print();
  auto held = std::make_shared<HeldPreview>(std::move(s));
  // The fixture's headless and the installed display must be the same object, or the errors
  // checked below would be those of a display no report used.
  headless = held;
  rt::ui::install_display(held);
  // Only concept 0001 in the "Disco" run, only 0002 in the other one.
  rt::Registry::global().find("GLO:HASTA")->set_text("0001");
  ASSERT_EQ(zelk::start_procedure("WEL:ACU610R"), zelk::CallResult::Done);
  // The range globals are shared by both runs, so they change only once the first report has got
  // as far as its preview.
  ASSERT_TRUE(held->gate.wait_held());
  rt::Registry::global().find("GLO:DESDE")->set_text("0002");
  rt::Registry::global().find("GLO:HASTA")->set_text("0002");
  ASSERT_EQ(zelk::start_procedure("WEL:ACU610R"), zelk::CallResult::Done);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The held run still counts as one thread, so a count of 1 means that the second report has
  // ended. Only then is the gate opened, which makes the second print fall inside the Disco run.
  while (rt::running_threads() > 1 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  held->gate.release();
  ASSERT_TRUE(rt::wait_for_threads(60000));
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];

  const std::string in_disco = pdf_text(disco), at_office = pdf_text(dir->file("oficina.pdf"));
  EXPECT_NE(in_disco.find("111111"), std::string::npos) << in_disco;
  // Empty text would pass this check too; the one before it proves that the Disco file was really
  // read.
  EXPECT_EQ(in_disco.find("222222"), std::string::npos) << "the other report printed into the Disco file";
  EXPECT_NE(at_office.find("222222"), std::string::npos) << at_office;
  const rt::report::PrintSettings after = rt::report::Printer::global().settings();
  EXPECT_EQ(after.device, "Oficina");
  EXPECT_EQ(after.file, dir->file("oficina.pdf"));
}

}  // namespace
