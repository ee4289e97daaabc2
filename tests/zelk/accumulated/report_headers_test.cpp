// The page headers of the reports of the period-range window: the version text only where the
// report prints one, and the logo the user chose in the destination dialog in place of the standard
// one, whatever place the logo has among the header's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kep55/kep55.h"
#include "rt/registry.h"
#include "rt/report/render.h"
#include "rt/report/wmf.h"
#include "zelk/procedures.h"
#include "zelk_test_support.h"

namespace {

class ReportHeaders : public zelktest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    const std::pair<const char*, const char*> globals[] = {
        {"GLO:DESDE", "0001"},  {"GLO:HASTA", "E001"},   {"GLO:ANO_D", "2024"}, {"GLO:MES_D", "01"},
        {"GLO:PRD_D", "01"},    {"GLO:ANO_H", "2024"},   {"GLO:MES_H", "01"},   {"GLO:PRD_H", "01"},
        {"GLO:TIPO_NOM", "01"}, {"GLO:CLASE_NOM", "M1"}, {"GLO:SINNOM", "0"},   {"GLO:DRIVERPEGAR", "||"}};
    for (const auto& [name, value] : globals) rt::Registry::global().find(name)->set_text(value);
    add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
    add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo"}, {"TIPO", "1"}});
    add("CPR", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"ANO", "2024"}, {"MES", "01"}, {"PERIODO", "01"}});
    add("EMP", {{"EMPLEADO", "0002"}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}, {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}});
    add("ACU", {{"EMPLEADO", "0002"}, {"CONCEPTO", "0001"}, {"ANO", "2024"}, {"MES", "01"}, {"PERIODO", "01"},
                {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"HORAS", "8"}, {"VALOR", "100"}});
  }
  void TearDown() override {
    kep55::KEP_LOGO = "";  // the dialog offers the last logo again
    ModuleTest::TearDown();
  }
  // The first page of a run to "MetaFile", with the logo given in the dialog.
  rt::report::WmfPage first_page(const std::string& procedure, const std::string& base, const std::string& logo) {
    kep55::KEP_LOGO = "";
    rt::ui::Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "MetaFile")
        .type("?KEP:TMPFILE", base)
        .type("?KEP:LOGO", logo)
        .press("?Aceptar");
    install(s);
    EXPECT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
    rt::report::WmfPage page;
    EXPECT_TRUE(rt::report::read_wmf_file(base + "001.wmf", page)) << procedure;
    EXPECT_TRUE(headless->messages().empty()) << procedure << ": " << headless->messages()[0].request.box.text;
    return page;
  }
};

TEST_F(ReportHeaders, VersionTextOnlyWhereItBelongsAndTheUsersLogoInEveryHeader) {
  const std::pair<const char*, bool> reports[] = {
      {"WEL:ACU610R", true}, {"WEL:ACU620R", false}, {"WEL:ACU620RR", false}, {"WEL:ACU610RR", false}};
  for (const auto& [procedure, has_version] : reports) {
    SCOPED_TRACE(procedure);
    grant(std::string(zelk::find_procedure(procedure)->key));
    const std::string name = std::string(procedure).substr(4);
    const rt::report::WmfPage standard = first_page(procedure, dir->file(name + "-std"), "");
    ASSERT_EQ(standard.dibs.size(), 1u);
    const auto texts = standard.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ver.  24.04.2008"), has_version ? 1 : 0);
    // A logo of the page itself at one dot per inch: 9 x 11 pixels, never scaled up.
    const std::string logo = dir->file(name + "-logo.png");
    ASSERT_TRUE(rt::report::write_png(dir->file(name + "-std001.wmf"), logo, 1));
    const rt::report::WmfPage mine = first_page(procedure, dir->file(name + "-mine"), logo);
    ASSERT_EQ(mine.dibs.size(), 1u);
    EXPECT_NE(mine.dibs[0].width, standard.dibs[0].width);
    EXPECT_LE(mine.dibs[0].width, 9);
  }
}

}  // namespace
