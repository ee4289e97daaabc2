// WEL:ACU671, "Agrupacion de Conceptos Empleados": its controls, the default of every opening,
// the lookups and range rules, the grouping check of "Informe", the two routes, the menu item
// that opens it, and its reports reading the grouping of another database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "rt/data/connection.h"
#include "rt/registry.h"
#include "rt/report/fonts.h"
#include "rt/report/wmf.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"
#include "support/page_text.h"

namespace {

using rt::ui::Script;

constexpr const char* kTitle = "Agrupacion de Conceptos Empleados";

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string big_endian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG of 2 x 2 red pixels, its image data in one stored (uncompressed) block.
void write_tiny_png(const std::string& path) {
  auto chunk = [](const std::string& type, const std::string& data) {
    return big_endian(static_cast<std::uint32_t>(data.size())) + type + data + big_endian(crc32(type + data));
  };
  const std::string rows("\0\xff\0\0\xff\0\0\0\xff\0\0\xff\0\0", 14);
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : rows) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  const std::string zlib = std::string("\x78\x01\x01\x0e\x00\xf1\xff", 7) + rows + big_endian((b << 16) | a);
  const std::string ihdr = big_endian(2) + big_endian(2) + std::string("\x08\x02\0\0\0", 5);
  std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr)
                                        << chunk("IDAT", zlib) << chunk("IEND", "");
}

class Acu671Test : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* g :
         {"GLO:AGRUP_CPT_D", "GLO:TIPO_NOM", "GLO:CLASE_NOM", "GLO:ANO_D", "GLO:MES_D", "GLO:PRD_D",
          "GLO:ANO_H", "GLO:MES_H", "GLO:PRD_H", "GLO:E_D", "GLO:E_H", "GLO:DET_SUM"})
      set(g, "");
    set("GLO:SINNOM", "0");
    set("GLO:CLAAPELL", "0");
    set("GLO:DRIVERPEGAR", "||");
    grant("wel:acu671");
    add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"DESCRIPCION", "Mensual"}});
    add("TNM", {{"TIPO_NOM", "01"}, {"DESCRIPCION", "Mensual"}});
    for (const char* m : {"01", "02", "03"})
      add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", m}, {"PERIODO", "01"}});
    add("AGC", {{"AGRUPACION", "G1"}, {"DESCRIPCION", "Grupo"}});
    add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0001"}, {"SIGNO", "-"}, {"PORCENT", "50"}});
    add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0002"}, {"SIGNO", "+"}});
    add("CAD", {{"AGRUPACION", "G'1"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}});
    add("CAD", {{"AGRUPACION", "G2"}, {"CONCEPTO", ""}, {"SIGNO", "+"}});
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("CPT", {{"CONCEPTO", "0002"}, {"DESCRIPCION", "Bono"}, {"TIPO", "1"}});
    add("CPT", {{"CONCEPTO", "0005"}, {"DESCRIPCION", "Extra"}, {"TIPO", "1"}});
    for (const char* e : {"E001", "E002"})
      add("EMP", {{"EMPLEADO", e},
                  {"APELLIDO", "Gómez"},
                  {"NOMBRE", "Ana"},
                  {"TIPO_NOM", "01"},
                  {"CLASE_NOM", "M1"}});
    vord55::Access_CPR.clear();
    vord55::Access_NOM.clear();
  }
  rt::BYTE run(Script& s) {
    s.on_message("no forma parte de esta versión", rt::ui::ButtonOk);
    install(s);
    EXPECT_EQ(zelk::call_procedure("WEL:ACU671"), zelk::CallResult::Done);
    return rt::GLOBALRESPONSE.get();
  }
  static std::string global(const char* name) { return rt::Registry::global().find(name)->text(); }
  static void set(const char* name, const char* value) { rt::Registry::global().find(name)->set_text(value); }
  rt::ui::WindowView view() { return *headless->last_view(kTitle); }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& m : headless->messages()) out.push_back(m.request.box.text);
    return out;
  }
  // The destination dialog answered with "Archivo" into the test folder.
  void to_file(Script& s) {
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "Archivo")
        .type("?KEP:TMPFILE", dir->file("B"))
        .press("?Aceptar");
  }
  std::vector<std::string> line_file() const {
    std::vector<std::string> out;
    std::ifstream in(dir->file("B.syt"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // One row of G1's concept in January 2024 (with the logo variable), both reports granted, and
  // the window's globals for G1 from January to `last_month`.
  void OneRowOfG1UpTo(const char* last_month) {
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", "0001"},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"HORAS", "8"},
                {"VALOR", "1000"}});
    grant("wel:acu670r");
    grant("wel:acu675r");
    set("GLO:AGRUP_CPT_D", "G1");
    set("GLO:TIPO_NOM", "01");
    set("GLO:CLASE_NOM", "M1");
    set("GLO:E_D", "E001");
    set("GLO:E_H", "E009");
    set("GLO:ANO_D", "2024");
    set("GLO:MES_D", "01");
    set("GLO:PRD_D", "01");
    set("GLO:ANO_H", "2024");
    set("GLO:MES_H", last_month);
    set("GLO:PRD_H", "01");
  }
};

TEST_F(Acu671Test, ControlsInOrderAndDetalladoAtEveryOpening) {
  set("GLO:DET_SUM", "S");
  set("GLO:AGRUP_CPT_D", "G1");
  set("GLO:E_D", "E002");
  Script s;
  s.window(kTitle).press("Salir");
  EXPECT_EQ(run(s), rt::RequestCancelled);
  const auto v = view();
  const char* names[] = {"?GLO:CLAAPELL",
                         "?GLO:AGRUP_CPT_D",
                         "?CALLLOOKUP",
                         "?GLO:SINNOM",
                         "?CALLLOOKUP:2",
                         "?GLO:CLASE_NOM",
                         "?GLO:TIPO_NOM",
                         "?GLO:TIPO_D:PROMPT",
                         "?GLO:AGRUP_CPT_D:PROMPT",
                         "?STRING1",
                         "?GLO:E_H",
                         "?GLO:E_D",
                         "?GLO:E_D:PROMPT",
                         "?GLO:ANO_D",
                         "?GLO:MES_D",
                         "?GLO:PRD_D",
                         "?CALLLOOKUP:5",
                         "?GLO:ANO_D:PROMPT",
                         "?GLO:DET_SUM",
                         "?GLO:DET_SUM:RADIO1",
                         "?GLO:DET_SUM:RADIO2",
                         "?STRING2",
                         "?CALLLOOKUP:4",
                         "?CALLLOOKUP:3",
                         "?BUTTON6",
                         "?CLOSE",
                         "?GLO:PRD_H",
                         "?CALLLOOKUP:6",
                         "?GLO:ANO_H",
                         "?GLO:MES_H"};
  ASSERT_EQ(v.controls.size(), std::size(names));
  for (std::size_t n = 0; n < std::size(names); ++n)
    EXPECT_TRUE(rt::equal_nocase(v.controls[n].name, names[n])) << n + 1;
  EXPECT_TRUE(v.find("?GLO:DET_SUM:RADIO1")->checked);
  EXPECT_FALSE(v.find("?GLO:DET_SUM:RADIO2")->checked);
  EXPECT_EQ(global("GLO:DET_SUM"), "D");
  for (const char* ro : {"?GLO:CLASE_NOM", "?GLO:MES_D", "?GLO:PRD_D"})
    EXPECT_TRUE(v.find(ro)->readonly) << ro;
  for (const char* rw : {"?GLO:MES_H", "?GLO:PRD_H"}) EXPECT_FALSE(v.find(rw)->readonly) << rw;
  EXPECT_EQ(global("GLO:AGRUP_CPT_D") + global("GLO:E_D"), "G1E002");  // what the last window left
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(Acu671Test, PerControlRulesReachTheirControls) {
  const std::pair<const char*, int> ruled[] = {
      {"?glo:agrup_cpt_d", 2}, {"?CallLookup", 3}, {"?CallLookup:2", 5},  {"?GLO:CLASE_NOM", 6},
      {"?GLO:TIPO_NOM", 7},    {"?GLO:E_H", 11},   {"?GLO:E_D", 12},      {"?glo:ano_d", 14},
      {"?glo:mes_d", 15},      {"?glo:prd_d", 16}, {"?CallLookup:5", 17}, {"?CallLookup:4", 23},
      {"?CallLookup:3", 24},   {"?Button6", 25},   {"?Close", 26},        {"?glo:Prd_h", 27},
      {"?CallLookup:6", 28},   {"?glo:ano_h", 29}, {"?glo:mes_h", 30}};
  for (const auto& [name, number] : ruled) rule("wel:acu671", name, "1", "");
  Script s;
  s.window(kTitle).close();
  run(s);
  const auto v = view();
  std::vector<bool> hidden(v.controls.size() + 1, false);
  for (const auto& [name, number] : ruled) hidden[static_cast<std::size_t>(number)] = true;
  for (std::size_t n = 1; n <= v.controls.size(); ++n) EXPECT_EQ(v.controls[n - 1].hidden, hidden[n]) << n;
}

TEST_F(Acu671Test, EmployeeAndPeriodRules) {
  Script s;
  s.window(kTitle)
      .type("?GLO:E_H", "E001")
      .type("?GLO:E_D", "E002")  // the last employee below the first is raised to it
      .type("?GLO:E_H", "E001")  // accepting the last never changes the first
      .press("?CALLLOOKUP:5")    // the last period is empty: it takes the whole first one
      .press("?CALLLOOKUP:6")
      .press("?CALLLOOKUP:5")  // a last period already there stays, even before the first
      .press("Salir");
  s.window("NOM:SLCCPR1").choose_row("?List", 2).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 1).press("?Select");
  s.window("NOM:SLCCPR1").choose_row("?List", 3).press("?Select");
  run(s);
  EXPECT_EQ(global("GLO:E_D"), "E002");
  EXPECT_EQ(global("GLO:E_H"), "E001");
  EXPECT_EQ(global("GLO:ANO_D") + global("GLO:MES_D") + global("GLO:PRD_D"), "20240301");
  EXPECT_EQ(global("GLO:ANO_H") + global("GLO:MES_H") + global("GLO:PRD_H"), "20240101");
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  EXPECT_TRUE(headless->unused_steps().empty());

  // Accepting the first employee raises a last one below it, an empty one among them.
  for (const char* last : {"E001", ""}) {
    SCOPED_TRACE(last);
    set("GLO:E_H", last);
    Script t;
    t.window(kTitle).type("?GLO:E_D", "E002").press("Salir");
    run(t);
    EXPECT_EQ(global("GLO:E_H"), "E002");
  }
}

TEST_F(Acu671Test, PayrollLookupCopiesTheClassUnlessItsEntryListWasCancelled) {
  // The type alone never finds the payroll (its key holds the class too): the list opens.
  Script s;
  s.window(kTitle)
      .type("?GLO:TIPO_NOM", "01")  // chosen: its class follows
      .type("?GLO:TIPO_NOM", "99")  // cancelled: nothing is copied
      .press("Salir");
  s.window("NOM:SLCNOM").choose_row("?List", 1).press("?Select");
  s.window("NOM:SLCNOM").press("?Cancel");
  run(s);
  EXPECT_EQ(global("GLO:CLASE_NOM"), "M1");
  EXPECT_EQ(global("GLO:TIPO_NOM"), "99");
  EXPECT_TRUE(headless->unused_steps().empty());

  // From "..." the class the buffer holds is copied even when the list is cancelled.
  set("GLO:CLASE_NOM", "");
  vord55::NOM.CLASE_NOM = "Q7";
  Script t;
  t.window(kTitle).press("?CALLLOOKUP:2").press("Salir");
  t.window("NOM:SLCNOM").press("?Cancel");
  run(t);
  EXPECT_EQ(global("GLO:CLASE_NOM"), vord55::NOM.CLASE_NOM.str());
  EXPECT_FALSE(global("GLO:CLASE_NOM").empty());
}

TEST_F(Acu671Test, InformeNeedsAGroupingWithAConcept) {
  struct Case {
    const char* grouping;
    const char* box;  // empty: the check passes and the report starts
  } cases[] = {{"", " Agrupacion  sin conceptos "},
               {"G2", " Agrupacion G2 sin conceptos "},  // its only line has a blank concept
               {"G9", " Agrupacion G9 sin conceptos "},  // no line at all
               {"G'1", ""}};                             // a quote stays inside its literal
  grant("wel:acu670r");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grouping);
    set("GLO:AGRUP_CPT_D", c.grouping);
    kep55::KEP_PROCESO = "";
    Script s;
    s.window(kTitle).press("Informe").press("Salir");
    if (!*c.box) s.window("Destino del Informe").press("?Cancelar");
    run(s);
    if (*c.box) {
      const auto shown = headless->messages();
      ASSERT_EQ(shown.size(), 1u);
      const rt::ui::MessageBox& box = shown[0].request.box;
      EXPECT_EQ(box.text, c.box);
      EXPECT_EQ(box.caption, "Revise");
      EXPECT_EQ(box.icon, rt::ui::Icon::Question);
      EXPECT_EQ(box.buttons, unsigned{rt::ui::ButtonOk});
      EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:acu671");  // no report ran
      EXPECT_EQ(view().focus, 2);                               // back in the grouping entry
    } else {
      EXPECT_TRUE(headless->messages().empty()) << boxes()[0];
      EXPECT_EQ(kep55::KEP_PROCESO.get().str(), "wel:acu670r");
    }
    EXPECT_TRUE(headless->unused_steps().empty());
  }
}

TEST_F(Acu671Test, DetalladoCallsTheDetailedReportAnythingElseTheSummary) {
  grant("wel:acu670r");
  grant("wel:acu675r");
  set("GLO:AGRUP_CPT_D", "G1");
  struct Case {
    const char* radio;
    const char* key;
  } cases[] = {{"Detallado", "wel:acu670r"}, {"Sumario", "wel:acu675r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    kep55::KEP_PROCESO = "";
    Script s;
    s.window(kTitle).choose("?GLO:DET_SUM", c.radio).press("Informe").press("Salir");
    s.window("Destino del Informe").press("?Cancelar");
    run(s);
    EXPECT_EQ(kep55::KEP_PROCESO.get().str(), c.key);
    EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
    EXPECT_TRUE(headless->unused_steps().empty());
  }
}

TEST_F(Acu671Test, TheMenuItemOpensTheWindowOnAThreadOfItsOwn) {
  grant("welk:Mnu");
  Script s;
  s.window("WELK:MNU").press("?InformesAcumuladosPorAgrupacióndeConceptosItem30");
  s.window(kTitle).press("Salir");
  install(s);
  ASSERT_EQ(zelk::call_procedure("WELK:MNU"), zelk::CallResult::Done);
  rt::wait_for_threads(10000);
  bool opened = false;
  for (const auto& w : headless->windows())
    if (w.procedure == "WEL:ACU671" && w.title == kTitle && w.scene >= 0 && w.closed) opened = true;
  EXPECT_TRUE(opened);
  EXPECT_TRUE(headless->unused_steps().empty());
}

// The concepts come from the other database's grouping, their signs and percentages from this
// database's lines: a concept without a line here is selected and valued 0 with a blank sign.
TEST_F(Acu671Test, GroupingOfAnotherDatabase) {
  vord55::Fixture other(dir->file("otra.db"), {}, false);
  ASSERT_TRUE(other.ok()) << other.status().message();
  for (const char* c : {"0001", "0005"})
    ASSERT_TRUE(other.add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", c}, {"SIGNO", "+"}}));
  ASSERT_TRUE(rt::data::configure(rt::data::Kind::SQLite, db->path(), {{"destino", other.path()}}));
  add("VSV", {{"IDVARIABLE", "Zelk:BDDestinoCAD"}, {"VALOR", "destino"}});
  for (const char* c : {"0001", "0002", "0005"})
    add("ACU", {{"EMPLEADO", "E001"},
                {"CONCEPTO", c},
                {"ANO", "2024"},
                {"MES", "01"},
                {"PERIODO", "01"},
                {"TIPO_NOM", "01"},
                {"CLASE_NOM", "M1"},
                {"HORAS", "8"},
                {"VALOR", "1000"}});
  grant("wel:acu670r");
  set("GLO:AGRUP_CPT_D", "G1");
  set("GLO:TIPO_NOM", "01");
  set("GLO:CLASE_NOM", "M1");
  set("GLO:E_D", "E001");
  set("GLO:E_H", "E009");
  set("GLO:ANO_D", "2024");
  set("GLO:MES_D", "01");
  set("GLO:PRD_D", "01");
  set("GLO:ANO_H", "2024");
  set("GLO:MES_H", "12");
  set("GLO:PRD_H", "01");
  Script s;
  s.window(kTitle).press("Informe").press("Salir");
  to_file(s);
  run(s);
  EXPECT_EQ(line_file(), (std::vector<std::string>{"E001,Gómez Ana,,,0001,Sueldo,2024,01,01,8,-500,0,-,50,",
                                                   "E001,Gómez Ana,,,0005,Extra,2024,01,01,8,0,0,,0,"}));
  EXPECT_TRUE(headless->messages().empty()) << boxes()[0];
}

// The logo the user chose in the destination dialog replaces the standard one on the page: a logo
// of 2 x 2 pixels is never scaled up, so its page is smaller than the page with the standard one.
TEST_F(Acu671Test, BothReportsShowTheUsersLogo) {
  const std::string logo = dir->file("logo.png");
  write_tiny_png(logo);
  // The dialog offers the last logo again: later tests must not meet this one, gone with the folder.
  struct ForgetLogo {
    ~ForgetLogo() { kep55::KEP_LOGO = ""; }
  } forget_logo;
  OneRowOfG1UpTo("01");
  for (const char* radio : {"Detallado", "Sumario"}) {
    SCOPED_TRACE(radio);
    std::uintmax_t size[2] = {0, 0};
    for (int with_logo = 0; with_logo < 2; ++with_logo) {
      kep55::KEP_LOGO = "";
      const std::string base = dir->file(std::string(radio) + std::to_string(with_logo));
      Script s;
      s.window(kTitle).choose("?GLO:DET_SUM", radio).press("Informe").press("Salir");
      s.window("Destino del Informe")
          .choose("?KEP:DESTINO", "MetaFile")
          .type("?KEP:TMPFILE", base)
          .type("?KEP:LOGO", with_logo ? logo : "")
          .press("?Aceptar");
      run(s);
      ASSERT_TRUE(std::filesystem::exists(base + "001.wmf")) << base;
      size[with_logo] = std::filesystem::file_size(base + "001.wmf");
      EXPECT_TRUE(headless->messages().empty()) << boxes()[0];
    }
    EXPECT_LT(size[1], size[0]);
  }
}

// The header's caption "Seleccion  Desde  Hasta" stands over the first and the last period in
// both reports.
TEST_F(Acu671Test, PeriodsStandUnderTheirCaption) {
  OneRowOfG1UpTo("03");
  for (const char* radio : {"Detallado", "Sumario"}) {
    SCOPED_TRACE(radio);
    const std::string base = dir->file(std::string("caption") + radio);
    Script s;
    s.window(kTitle).choose("?GLO:DET_SUM", radio).press("Informe").press("Salir");
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "MetaFile")
        .type("?KEP:TMPFILE", base)
        .press("?Aceptar");
    run(s);
    rt::report::WmfPage page;
    ASSERT_TRUE(rt::report::read_wmf_file(base + "001.wmf", page)) << base;
    zelktest::ExpectPeriodsUnderCaption(page, "Periodos :");
  }
}

// A database name that is an identifier but not one the settings allow is refused by the data
// layer: the statement goes to the clipboard and the stop box shows it; going on prints nothing.
// Without the payroll the detailed report's statement selects ACU.* (the same rows).
TEST_F(Acu671Test, RefusedSelectionIsShownWithItsStatement) {
  add("VSV", {{"IDVARIABLE", "Zelk:BDDestinoCAD"}, {"VALOR", "ajena"}});
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  grant("wel:acu670r");
  grant("wel:acu675r");
  set("GLO:AGRUP_CPT_D", "G1");
  set("GLO:TIPO_NOM", "01");
  struct Case {
    const char* radio;
    const char* sinnom;
    const char* head;
  } cases[] = {
      {"Sumario", "0", " SELECT * FROM ACU  WHERE  ACU.TIPO_NOM   = '01' AND  ACU.CLASE_NOM  = '' AND "},
      {"Sumario", "1", " SELECT * FROM ACU  WHERE  ACU.ANO || ACU.MES"},
      {"Detallado", "1", " SELECT ACU.* FROM ACU  WHERE  ACU.ANO || ACU.MES"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.radio) + c.sinnom);
    set("GLO:SINNOM", c.sinnom);
    Script s;
    s.window(kTitle).choose("?GLO:DET_SUM", c.radio).press("Informe").press("Salir");
    s.on_message(" ACU ", rt::ui::ButtonIgnore);
    to_file(s);
    run(s);
    ASSERT_EQ(headless->clipboard_writes().size(), 1u) << (boxes().empty() ? "" : boxes()[0]);
    const std::string statement = headless->clipboard_writes()[0];
    EXPECT_EQ(statement.rfind(c.head, 0), 0u) << statement;
    EXPECT_NE(statement.find(
                  " ACU.CONCEPTO  IN (SELECT CAD1.CONCEPTO FROM ajena..CAD CAD1 WHERE  CAD1.AGRUPACION = "
                  "'G1') ORDER BY ACU.EMPLEADO,"),
              std::string::npos)
        << statement;
    ASSERT_FALSE(boxes().empty());
    const std::string box = boxes()[0];
    EXPECT_NE(box.find(" ACU "), std::string::npos) << box;
    EXPECT_EQ(box.substr(box.size() - statement.size() - 1), " " + statement);
    EXPECT_TRUE(line_file().empty());
  }
}

}  // namespace
