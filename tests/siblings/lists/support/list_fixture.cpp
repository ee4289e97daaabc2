/*
 * Builds the environment a list test runs in: a filled payroll database, empty record buffers and
 * a scripted display. SetUp opens a database in a scratch folder, fills it through fill_payroll,
 * clears the buffers and installs a display with an empty script; call then swaps in the script
 * for one list and passes request and response through the rt globals. The buffers, those globals
 * and the installed display outlive a test, so they are reset on the way in or out. all_lists
 * drives clear_buffers, so a table missing from it would keep its old record between tests.
 */
#include "list_fixture.h"

#include <stdlib.h>

#include <cstdio>

#include "birnal/birnal.h"
#include "foska/foska.h"
#include "quento/quento.h"
#include "rt/thread.h"
#include "scratch_dir.h"
#include "rumda/rumda.h"
#include "telvin/telvin.h"
#include "vord55/files.h"
#include "vord55/globals.h"

namespace liststest {

namespace {

// The assertion returns from this helper alone, so fill_payroll goes on to the next row after a
// failed insert. The failure is still fatal to the test: googletest skips the test body once SetUp
// has recorded one.
void add(vord55::Fixture& db, const char* table, const vord55::FieldValues& values) {
  auto st = db.add(table, values);
  ASSERT_TRUE(st.ok()) << table << ": " << st.message();
}

// Pads with zeros to at least width digits, so that text keys sort like numbers: num(5, 3) gives
// "005" and num(300, 3) gives "300".
std::string num(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}

}  // namespace

// Rows reach the tables in plain insertion order, and the codes in them are fixed data that tests
// can rely on; changing one can change what a list shows.
void fill_payroll(vord55::Fixture& db) {
  add(db, "NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "01"}, {"DESCRIPCION", "Quincenal empleados"}});
  add(db, "NOM", {{"TIPO_NOM", "01"}, {"CLASE_NOM", "02"}, {"DESCRIPCION", "Quincenal directivos"}});
  add(db, "NOM", {{"TIPO_NOM", "02"}, {"CLASE_NOM", "01"}, {"DESCRIPCION", "Mensual"}});
  add(db, "NOM", {{"TIPO_NOM", "03"}, {"CLASE_NOM", "01"}, {"DESCRIPCION", "Semanal"}});
  // Payroll 01/01: two periods a month from December 2023 to June 2024; payroll 02/01: one a
  // month, January to March 2024.
  auto period = [&](const char* type, const std::string& year, int month, int period) {
    // Period 1 runs from day 1 to 15, any other from 16 to 28. Ending on 28 keeps the date valid
    // in February too: month 2, period 2 of 2024 gives 2024-02-16 to 2024-02-28.
    std::string m = num(month, 2), p = num(period, 2);
    add(db, "CPR",
        {{"TIPO_NOM", type},
         {"CLASE_NOM", "01"},
         {"ANO", year},
         {"MES", m},
         {"PERIODO", p},
         {"DESCRIPCION", "Periodo " + m + "/" + p + " de " + year},
         {"F_INI", year + "-" + m + (period == 1 ? "-01" : "-16")},
         {"F_FIN", year + "-" + m + (period == 1 ? "-15" : "-28")}});
  };
  // Payroll 01/01 gets 2 + 12 = 14 periods and payroll 02/01 gets 3, so CPR holds 17 rows over two
  // payrolls and two years.
  period("01", "2023", 12, 1);
  period("01", "2023", 12, 2);
  for (int m = 1; m <= 6; ++m) {
    period("01", "2024", m, 1);
    period("01", "2024", m, 2);
  }
  for (int m = 1; m <= 3; ++m) period("02", "2024", m, 1);
  // Only the first element names std::pair; that fixes the list's element type and the bare braces
  // convert to it. TIPO comes from the second and third digits: "0001" and "0005" have zeros there
  // and get "1", while "0100", "0500" and "0900" get "2".
  for (auto [c, d] : {std::pair{"0001", "Sueldo básico"},
                      {"0005", "Horas extra diurnas"},
                      {"0100", "Auxilio de transporte"},
                      {"0500", "Retención en la fuente"},
                      {"0900", "Aporte salud"}})
    add(db, "CPT", {{"CONCEPTO", c}, {"DESCRIPCION", d}, {"TIPO", c[1] == '0' && c[2] == '0' ? "1" : "2"}});
  // Sixty employees E005, E010, ... E300: five pages of the list.
  for (int n = 5; n <= 300; n += 5)
    add(db, "EMP",
        {{"EMPLEADO", "E" + num(n, 3)},
         {"APELLIDO", "Apellido " + num(n, 3)},
         {"NOMBRE", "Nombre " + num(n, 3)},
         {"TIPO_NOM", "01"},
         {"CLASE_NOM", "01"}});
  for (auto [c, d] : {std::pair{"A001", "Devengados"}, {"A002", "Deducciones"}, {"B001", "Prestaciones"}})
    add(db, "AGC", {{"AGRUPACION", c}, {"DESCRIPCION", d}});
  for (auto [c, d] : {std::pair{"01", "Término indefinido"}, {"02", "Término fijo"}, {"03", "Aprendiz"}})
    add(db, "REL", {{"REL_LABORAL", c}, {"DESCRIPCION", d}});
  for (auto [c, d] : {std::pair{"S1", "Sindicalizado"}, {"S2", "No sindicalizado"}})
    add(db, "RSI", {{"REL_SINDICAL", c}, {"DESCRIPCION", d}});
  for (auto [c, d] : {std::pair{"C01", "Caja del norte"}, {"C02", "Caja del sur"}})
    add(db, "CCF", {{"CDG_CCF", c}, {"DESCRIPCION", d}});
  for (auto [c, d] : {std::pair{"OF1", "Contador"}, {"OF2", "Operario"}, {"OF3", "Secretaria"}})
    add(db, "OFI", {{"OFICIO", c}, {"DESCRIPCION", d}});
  // P001, P002 and P004 carry the same type if case is ignored, P003 another. A comparison that
  // minds case would separate P002 from the other two.
  for (auto [c, t] : {std::pair{"P001", "Tabla Generica"},
                      {"P002", "TABLA GENERICA"},
                      {"P003", "Liquidacion"},
                      {"P004", "Tabla Generica"}})
    add(db, "PLT", {{"POLITICA", c}, {"DESCRIPCION", std::string("Politica ") + c}, {"TIPO", t}});
  // CODIGO belongs to its INDICE: three codes fall under Ccosto and two under Area.
  for (auto [i, c] :
       {std::pair{"Ccosto", "100"}, {"Ccosto", "200"}, {"Ccosto", "300"}, {"Area", "A1"}, {"Area", "A2"}})
    add(db, "DTS", {{"INDICE", i}, {"CODIGO", c}, {"DESCRIPCION", std::string(i) + " " + c}});
  // The same index is split by company here: Ccosto has 110 and 120 in company 01 but only 210 in
  // company 02.
  for (auto [cia, c] : {std::pair{"01", "110"}, {"01", "120"}, {"02", "210"}})
    add(db, "DTX",
        {{"CIA", cia}, {"INDICE", "Ccosto"}, {"CODIGO", c}, {"DESCRIPCION", std::string("Centro ") + c}});
  add(db, "DTX", {{"CIA", "01"}, {"INDICE", "Area"}, {"CODIGO", "X1"}, {"DESCRIPCION", "Area X1"}});
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. EMP appears twice because two lists share its buffer.
const std::vector<ListInfo>& all_lists() {
  static const std::vector<ListInfo> lists = {
      {"NOM:SLCNOM", &telvin::NOM_SLCNOM, "NOM", "SLCNOM"},
      {"NOM:SLCCPR1", &telvin::NOM_SLCCPR1, "CPR", "SLCCPR1"},
      {"FSK:SLCCPT", &foska::FSK_SLCCPT, "CPT", "SLCCPT"},
      {"FSK:SLCEMPN", &foska::FSK_SLCEMPN, "EMP", "SLCEMPN"},
      {"FSK:SLCEMP", &foska::FSK_SLCEMP, "EMP", "SLCEMP"},
      {"FSK:BRWAGC", &foska::FSK_BRWAGC, "AGC", "BRWAGC"},
      {"BIRN:BRWREL", &birnal::BIRN_BRWREL, "REL", "BRWREL"},
      {"BIRN:BRWRSI", &birnal::BIRN_BRWRSI, "RSI", "BRWRSI"},
      {"BIRN:BRWCCF", &birnal::BIRN_BRWCCF, "CCF", "BRWCCF"},
      {"BIRN:BRWOFI", &birnal::BIRN_BRWOFI, "OFI", "BRWOFI"},
      {"RUMDA:SLCPLT", &rumda::RUMDA_SLCPLT, "PLT", "SLCPLT"},
      {"QUENTO:BRWDTS", &quento::QUENTO_BRWDTS, "DTS", "BRWDTS"},
      {"QUENTO:BRWDTX", &quento::QUENTO_BRWDTX, "DTX", "BRWDTX"},
  };
  return lists;
}

// Ends every field with a bar, in layout order, so an empty field still shows. An unknown table
// gives "?" and its name rather than a crash.
std::string buffer_text(const std::string& table) {
  const vord55::FileEntry* f = vord55::find_file(table);
  if (!f) return "?" + table;
  std::string out;
  for (const rt::FieldDesc& d : f->def->layout().fields()) out += d.get_text(f->buffer()) + "|";
  return out;
}

// Tables that find_file doesn't know are skipped. GLO_TIPOPLT is reset as well, since it is a
// global and would carry over into the next test.
void clear_buffers() {
  for (const ListInfo& l : all_lists())
    if (const vord55::FileEntry* f = vord55::find_file(l.table)) f->def->clear(f->buffer());
  vord55::GLO_TIPOPLT = "";
}

void ListTest::SetUp() {
  const std::string dir = testcommon::scratch_dir("lists");
  // A failed assertion inside a called function doesn't return from this one, so failures recorded
  // so far are checked before the path is used.
  ASSERT_FALSE(HasFailure());
  db = std::make_unique<vord55::Fixture>(dir + "/payroll.db");
  ASSERT_TRUE(db->ok()) << db->status().message();
  fill_payroll(*db);
  clear_buffers();
  install(rt::ui::Script{});
}

// googletest runs this even when SetUp stopped early, so nothing here relies on db or headless
// being set.
void ListTest::TearDown() {
  rt::ui::install_display(nullptr);
  clear_buffers();
}

// The display is shared: the runtime uses it while the test keeps headless to inspect it
// afterwards. Each call replaces the previous display and what it recorded.
void ListTest::install(rt::ui::Script script) {
  headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(script));
  rt::ui::install_display(headless);
}

rt::BYTE ListTest::call(void (*proc)(), rt::BYTE request, rt::ui::Script script) {
  install(std::move(script));
  // Zeroed first so that a response left by an earlier call can't pass for this one's.
  rt::GLOBALRESPONSE = 0;
  rt::GLOBALREQUEST = request;
  proc();
  EXPECT_EQ(rt::GLOBALREQUEST.get(), rt::RequestNone);  // the list clears the request it took
  return rt::GLOBALRESPONSE.get();
}

}  // namespace liststest
