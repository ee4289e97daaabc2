/*
 * Opens `payroll.db` in the given folder and fills it with a fixed payroll, one table after
 * another, through a single local helper. The rows are literal strings tied together by shared
 * codes: the payroll types, concepts, employees and cost centres defined first are the ones that
 * the accumulated values, histories and distributions refer to. A failed open or insert is
 * reported as a test failure, but filling goes on and the caller receives the fixture either way.
 * Tests that count rows or total values depend on these literals, so changing one can shift their
 * results.
 */
#include "payroll_fixture.h"

#include <gtest/gtest.h>

namespace testsupport {

// The caller owns the result. The pointer is non-null even when the open failed, because a
// function that returns a value cannot use the ASSERT macros and EXPECT carries on.
std::unique_ptr<vord55::Fixture> payroll_fixture(const std::string& dir) {
  auto db = std::make_unique<vord55::Fixture>(dir + "/payroll.db");
  EXPECT_TRUE(db->ok()) << db->status().message();
  // Table name and status message go into the failure text, so a rejected row can be traced to its
  // table while the remaining rows are still tried.
  auto add = [&](const char* t, vord55::FieldValues v) {
    auto st = db->add(t, v);
    EXPECT_TRUE(st.ok()) << t << ": " << st.message();
  };
  add("NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "01"}, {"DESCRIPCION", "Mensual empleados"}});
  add("NOM", {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}, {"DESCRIPCION", "Quincenal operarios"}});
  add("TNM", {{"TIPO_NOM", "01"}, {"DESCRIPCION", "Mensual"}, {"HRS_DIA", "8"}, {"DIVISOR", "30"}});
  add("TNM", {{"TIPO_NOM", "02"}, {"DESCRIPCION", "Quincenal"}, {"HRS_DIA", "8"}, {"DIVISOR", "15"}});
  struct P {
    const char *t, *a, *m, *p, *ini, *fin;
  };
  // Payroll 01 has one period in each of three months, and payroll 02 splits January into two
  // halves, so PERIODO "02" occurs under payroll 02 alone. February ends on the 29th because 2024
  // is a leap year. The last row gets the description "Periodo 01/02".
  for (P p : {P{"01", "2024", "01", "01", "2024-01-01", "2024-01-31"},
              P{"01", "2024", "02", "01", "2024-02-01", "2024-02-29"},
              P{"01", "2024", "03", "01", "2024-03-01", "2024-03-31"},
              P{"02", "2024", "01", "01", "2024-01-01", "2024-01-15"},
              P{"02", "2024", "01", "02", "2024-01-16", "2024-01-31"}})
    add("CPR", {{"TIPO_NOM", p.t},
                {"CLASE_NOM", "01"},
                {"ANO", p.a},
                {"MES", p.m},
                {"PERIODO", p.p},
                {"DESCRIPCION", std::string("Periodo ") + p.m + "/" + p.p},
                {"F_INI", p.ini},
                {"F_FIN", p.fin},
                {"ESTADO", "C"}});
  add("CPT", {{"CONCEPTO", "0001"}, {"DESCRIPCION", "Sueldo básico"}, {"TIPO", "1"}, {"PRIORIDAD", "10"}});
  add("CPT",
      {{"CONCEPTO", "0002"}, {"DESCRIPCION", "Horas extra diurnas"}, {"TIPO", "1"}, {"PRIORIDAD", "20"}});
  add("CPT", {{"CONCEPTO", "0100"}, {"DESCRIPCION", "Aporte salud"}, {"TIPO", "2"}, {"PRIORIDAD", "5"}});
  add("AGC", {{"AGRUPACION", "DEV"}, {"DESCRIPCION", "Devengados"}});
  add("CAD", {{"AGRUPACION", "DEV"}, {"CONCEPTO", "0001"}, {"SIGNO", "+"}, {"PORCENT", "100"}});
  // The two concepts of DEV differ in PORCENT, 100 against 0, and concept 0100 belongs to no
  // grouping.
  add("CAD", {{"AGRUPACION", "DEV"}, {"CONCEPTO", "0002"}, {"SIGNO", "+"}, {"PORCENT", "0"}});
  struct E {
    const char *e, *ap, *no, *t, *cc, *dp;
  };
  for (E e :
       {E{"E001", "Álvarez", "Ana", "01", "CC10", "D1"}, E{"E002", "Bermúdez", "Luis", "01", "CC20", "D2"},
        E{"E003", "Castaño", "Eva", "02", "CC10", "D1"}})
    add("EMP", {{"EMPLEADO", e.e},
                {"APELLIDO", e.ap},
                {"NOMBRE", e.no},
                {"TIPO_NOM", e.t},
                {"CLASE_NOM", "01"},
                {"CCOSTO", e.cc},
                {"DPTO", e.dp}});
  add("CCO", {{"CCOSTO", "CC10"}, {"DESCRIPCION", "Administración"}});
  add("CCO", {{"CCOSTO", "CC20"}, {"DESCRIPCION", "Producción"}});
  struct A {
    const char *e, *c, *a, *m, *p, *t, *h, *v;
  };
  // E003 is paid by halves: its two January rows of 120 hours and 900 add up to 240 and 1800. The
  // other employees have one row per concept and month.
  for (A a : {A{"E001", "0001", "2024", "01", "01", "01", "240", "3000"},
              A{"E001", "0100", "2024", "01", "01", "01", "0", "120"},
              A{"E001", "0001", "2024", "02", "01", "01", "240", "3000"},
              A{"E002", "0001", "2024", "01", "01", "01", "240", "2500"},
              A{"E002", "0002", "2024", "02", "01", "01", "10", "150"},
              A{"E003", "0001", "2024", "01", "01", "02", "120", "900"},
              A{"E003", "0001", "2024", "01", "02", "02", "120", "900"},
              A{"E001", "0001", "2024", "03", "01", "01", "240", "3100"}})
    add("ACU", {{"EMPLEADO", a.e},
                {"CONCEPTO", a.c},
                {"ANO", a.a},
                {"MES", a.m},
                {"PERIODO", a.p},
                {"TIPO_NOM", a.t},
                {"CLASE_NOM", "01"},
                {"HORAS", a.h},
                {"VALOR", a.v},
                {"CCOSTO", "CC10"}});
  add("CCU", {{"CONCEPTO", "0001"}, {"CUENTA", "51050601"}, {"TIPO", "D"}});
  add("VSV", {{"IDVARIABLE", "Rpt:Logo"}, {"VALOR", "DOVREN.JPG"}});
  add("VSV", {{"IDVARIABLE", "Zelk:CtrolEspecie"}, {"VALOR", "N"}});
  struct H {
    const char *a, *m, *p, *cc, *c, *v;
  };
  // These totals are written by hand, not summed from ACU. For January and concept 0001, ACU adds
  // up to 3000 + 2500 + 900 + 900 = 7300, while the rows here give 6400 + 2500 = 8900.
  for (H h : {H{"2024", "01", "01", "CC10", "0001", "6400"}, H{"2024", "02", "01", "CC10", "0001", "3000"},
              H{"2024", "01", "01", "CC20", "0001", "2500"}, H{"2024", "03", "01", "CC20", "0002", "80"}}) {
    add("HCC",
        {{"ANO", h.a}, {"MES", h.m}, {"PERIODO", h.p}, {"CCOSTO", h.cc}, {"CONCEPTO", h.c}, {"VALOR", h.v}});
    // The monthly table takes rows of period 01, which all four present rows are. January is
    // stored as "1" while the other months keep two digits, so HCM holds the months "1", "02" and
    // "03". The std::string wrapper makes the comparison one of text instead of pointers.
    if (std::string(h.p) == "01")
      add("HCM", {{"ANO", h.a},
                  {"MES", std::string(h.m) == "01" ? "1" : h.m},
                  {"CCOSTO", h.cc},
                  {"CONCEPTO", h.c},
                  {"VALOR", h.v}});
  }
  struct R {
    const char *t, *a, *m, *e, *c, *cc, *v;
  };
  // PERIODO is fixed at "01" below, so E003 has just its first half of January here.
  for (R r : {R{"01", "2024", "01", "E001", "0001", "CC10", "3000"},
              R{"01", "2024", "01", "E002", "0001", "CC20", "2500"},
              R{"01", "2024", "02", "E001", "0001", "CC10", "3000"},
              R{"02", "2024", "01", "E003", "0001", "CC10", "900"}})
    add("RDV", {{"TIPO_NOM", r.t},
                {"CLASE_NOM", "01"},
                {"ANO", r.a},
                {"MES", r.m},
                {"PERIODO", "01"},
                {"EMPLEADO", r.e},
                {"CONCEPTO", r.c},
                {"CCOSTO", r.cc},
                {"VALOR", r.v}});
  struct Q {
    const char *c, *d, *st, *e, *s;
  };
  // EQ-002 and EQ-003 have an empty EMPLEADO, which gives both assigned and unassigned equipment.
  for (Q q : {Q{"EQ-001", "Casco", "Bueno", "E001", "F"}, Q{"EQ-002", "Botas", "Regular", "", "M"},
              Q{"EQ-003", "Guantes", "Bueno", "", "F"}, Q{"EQ-004", "Overol", "Dañado", "E002", "M"}})
    add("EQP",
        {{"CODEQUIPO", q.c}, {"DESCRIPCION", q.d}, {"ESTADO", q.st}, {"EMPLEADO", q.e}, {"SEXO", q.s}});
  add("PLT", {{"POLITICA", "TG001"}, {"DESCRIPCION", "Tallas"}, {"TIPO", "Tabla Generica"}});
  // Same TIPO as TG001 but in capitals: a comparison that minds case tells the two apart, one that
  // ignores it finds both.
  add("PLT", {{"POLITICA", "TG002"}, {"DESCRIPCION", "Colores"}, {"TIPO", "TABLA GENERICA"}});
  add("PLT", {{"POLITICA", "PP001"}, {"DESCRIPCION", "Pago"}, {"TIPO", "PERIODICA"}});
  return db;
}

}  // namespace testsupport
