/*
 * Fills a small payroll database and the report's globals, runs a report by answering its
 * destination window, and reads back what it wrote. The base name B ties the steps together:
 * run_report types it as the file name, line_file reads B.syt and first_page reads B001.wmf, so
 * both readers belong after a run. The globals are reached by name through one process-wide
 * registry, so SetUp resets them for each test.
 */
#include "salpro_fixture.h"

#include <filesystem>
#include <fstream>

#include "kep55/kep55.h"
#include "report_case.h"
#include "rt/registry.h"
#include "rt/thread.h"
#include "zelk/procedures.h"

namespace zelktest {

void SalproFixture::SetUp() {
  ModuleTest::SetUp();
  kep55::KEP_PROCESO_WEB = "";
  for (const char* g : {"GLO:E_D", "GLO:E_H", "GLO:TIPO_NOM91", "GLO:CLASE_NOM91", "GLO:CLASIFICADO91",
                        "GLO:FILTRADO"})
    set(g, "");
  set("GLO:DRIVERPEGAR", "||");
  set("GLO:AGRUP_CPT_D", "G1");
  set("GLO:TIPODATO", "Ambas");
  set("GLO:FANTG", "0");
  for (const char* p : {"wel:RptO_salpro", "Zel:RptO_salpro91", "Zel:WinO_SalPro91"}) grant(p);
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}});
  add("AGC", {{"AGRUPACION", "G1"}, {"DESCRIPCION", "Promedio"}});
  add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}, {"PORCENT", "100"}});
  add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0002"}, {"SIGNO", "-"}, {"PORCENT", "50"}});
  // This line has neither sign nor percentage, unlike the plus and minus lines above. Concept
  // 0004, added to CPT below, has no line here, so it stays outside the grouping.
  add("CAD", {{"AGRUPACION", "G1"}, {"CONCEPTO", "0003"}, {"SIGNO", ""}, {"PORCENT", "0"}});
  for (const char* c : {"0001", "0002", "0003", "0004"})
    add("CPT", {{"CONCEPTO", c}, {"DESCRIPCION", std::string("Concepto ") + c}, {"TIPO", "1"}});
  add("TNM", {{"TIPO_NOM", "01"}, {"DESCRIPCION", "Mensual"}, {"HRS_DIA", "8"}});
  // Five months of payroll 01/M1, of which May alone has a blank state, and one half-month of
  // payroll 02/Q2 that overlaps February. TNM has no row for type 02.
  struct P {
    const char *tipo, *clase, *mes, *periodo, *ini, *fin, *estado;
  } periods[] = {{"01", "M1", "01", "01", "2024-01-01", "2024-01-31", "C"},
                 {"01", "M1", "02", "01", "2024-02-01", "2024-02-29", "C"},
                 {"01", "M1", "03", "01", "2024-03-01", "2024-03-31", "C"},
                 {"01", "M1", "04", "01", "2024-04-01", "2024-04-30", "C"},
                 {"01", "M1", "05", "01", "2024-05-01", "2024-05-31", ""},
                 {"02", "Q2", "02", "01", "2024-02-01", "2024-02-15", "C"}};
  for (const P& p : periods)
    add("CPR", {{"TIPO_NOM", p.tipo},
                {"CLASE_NOM", p.clase},
                {"ANO", "2024"},
                {"MES", p.mes},
                {"PERIODO", p.periodo},
                {"DESCRIPCION", std::string("Periodo ") + p.mes},
                {"F_INI", p.ini},
                {"F_FIN", p.fin},
                {"ESTADO", p.estado}});
  add("EMP", {{"EMPLEADO", "E001"}, {"APELLIDO", "Gómez"}, {"NOMBRE", "Ana"}, {"DOCTO_IDENT", "1001"},
              {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"F_ANTIGUEDAD", "2020-01-01"}});
  add("EMP", {{"EMPLEADO", "E002"}, {"APELLIDO", "Pérez"}, {"NOMBRE", "Luis"}, {"DOCTO_IDENT", "1002"},
              {"TIPO_NOM", "01"}, {"CLASE_NOM", "M1"}, {"F_ANTIGUEDAD", "2024-03-10"}});
  // Each row's payroll and month match a period above, and its last date is that period's end.
  // February of E001 holds the mixed cases: all four concepts, and concept 0001 again under 02/Q2.
  // The 910 of E002 is 10 times 91, so it divides evenly by a 91-day divisor.
  struct R {
    const char *emp, *cpt, *mes, *tipo, *clase, *horas, *valor, *fp;
  } rows[] = {{"E001", "0001", "01", "01", "M1", "8", "1000", "2024-01-31"},
              {"E001", "0001", "02", "01", "M1", "8", "1000", "2024-02-29"},
              {"E001", "0002", "02", "01", "M1", "2", "200", "2024-02-29"},
              {"E001", "0003", "02", "01", "M1", "3", "300", "2024-02-29"},
              {"E001", "0004", "02", "01", "M1", "1", "999", "2024-02-29"},
              {"E001", "0001", "02", "02", "Q2", "1", "100", "2024-02-15"},
              {"E001", "0001", "03", "01", "M1", "8", "1000", "2024-03-31"},
              {"E001", "0001", "04", "01", "M1", "8", "1000", "2024-04-30"},
              {"E001", "0001", "05", "01", "M1", "8", "1000", "2024-05-31"},
              {"E002", "0001", "03", "01", "M1", "4", "910", "2024-03-31"}};
  for (const R& r : rows)
    add("ACU", {{"EMPLEADO", r.emp},
                {"CONCEPTO", r.cpt},
                {"ANO", "2024"},
                {"MES", r.mes},
                {"PERIODO", "01"},
                {"TIPO_NOM", r.tipo},
                {"CLASE_NOM", r.clase},
                {"HORAS", r.horas},
                {"VALOR", r.valor},
                {"F_P", r.fp}});
}

// The result of find() is used unchecked, so the name must be a registered global.
void SalproFixture::set(const char* name, const std::string& value) {
  rt::Registry::global().find(name)->set_text(value);
}

std::string SalproFixture::global(const char* name) {
  return rt::Registry::global().find(name)->text();
}

void SalproFixture::run_report(const std::string& procedure, const std::string& destino, unsigned stop_answer) {
  rt::ui::Script s;
  s.window("Destino del Informe")
      .choose("?KEP:DESTINO", destino)
      .type("?KEP:TMPFILE", dir->file("B"))
      .press("?Aceptar");
  s.on_message("", stop_answer);
  install(s);
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(zelk::call_procedure(procedure), zelk::CallResult::Done);
}

// A missing file gives an empty list, the same as an empty file.
std::vector<std::string> SalproFixture::line_file() const {
  std::vector<std::string> out;
  std::ifstream in(dir->file("B.syt"));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The existence check lets a test ask for the page of a run that printed none and get an empty
// list.
std::vector<std::string> SalproFixture::first_page() const {
  if (!std::filesystem::exists(dir->file("B001.wmf"))) return {};
  return page_lines(dir->file("B001.wmf"), 1625);
}

}  // namespace zelktest
