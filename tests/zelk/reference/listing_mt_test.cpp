// The reference listings on threads of their own: started from the reports menu, and two at once,
// each with its own visibility slot and its own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "pasko/pasko.h"
#include "rt/data/connection.h"
#include "rt/thread.h"
#include "support/listing_table.h"
#include "zelk/procedures.h"
#include "zelk/reports_menu.h"
#include "zelk_test_support.h"

namespace zelktest {
namespace {

class ListingThreads : public ModuleTest {
 protected:
  void load(const ListingCase& l) {
    grant(std::string(zelk::find_procedure(l.procedure)->key));
    for (const CaseTable& t : l.tables)
      for (const auto& row : t.rows) {
        vord55::FieldValues fields;
        for (std::size_t i = 0; i < row.size(); ++i) fields.push_back({t.columns[i], row[i]});
        add(t.name, fields);
      }
  }
  // One destination dialog answered with "Archivo" into out/<n> for each listing that opens one.
  void destinations(rt::ui::Script& s, int n) {
    for (int k = 1; k <= n; ++k)
      s.window("Destino del Informe")
          .choose("?KEP:DESTINO", "Archivo")
          .type("?KEP:TMPFILE", dir->file(std::to_string(k)))
          .press("?Aceptar");
  }
  // The LineFiles written, whichever listing took which dialog.
  std::vector<std::vector<std::string>> line_files(int n) {
    std::vector<std::vector<std::string>> out;
    for (int k = 1; k <= n; ++k) {
      std::vector<std::string> lines;
      std::ifstream in(dir->file(std::to_string(k) + ".syt"));
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      out.push_back(lines);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ListingThreads, EachReferenceItemOfTheMenuStartsItsListing) {
  grant("welk:Mnu");
  rt::ui::Script s;
  rt::ui::Scene& menu = s.window("Módulo de Informes");
  std::vector<std::vector<std::string>> want;
  for (const ListingCase& l : listing_cases()) {
    load(l);
    for (const zelk::MenuItem& item : zelk::reports_menu_items())
      if (item.procedure == l.procedure) menu.press(std::string(item.control));
    want.push_back(l.linefile);
  }
  destinations(s, static_cast<int>(want.size()));
  install(s);
  zelk::call_procedure("WELK:MNU");
  ASSERT_TRUE(rt::wait_for_threads(30000));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(line_files(static_cast<int>(want.size())), want);
  EXPECT_TRUE(headless->errors().empty());
  EXPECT_TRUE(headless->unused_steps().empty());
}

// The department and the cost-centre listings run together, each filling its own slot of
// KEP:SELFSV for every row: neither sees the other's code, and each writes only its own file.
TEST_F(ListingThreads, TwoListingsAtOnceCheckTheirOwnRowsAndWriteTheirOwnFiles) {
  std::vector<std::string> dpt, cco;
  for (int i = 0; i < 300; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "D%03d", i);
    add("DPT", {{"DPTO", code}, {"DESCRIPCION", "Departamento"}});
    if (i < 150) dpt.push_back(std::string(code) + ",Departamento,");
    std::snprintf(code, sizeof code, "C%03d", i);
    add("CCO", {{"CCOSTO", code}, {"DESCRIPCION", "Centro"}, {"COD_CONTABLE", "5105"}});
    if (i >= 100) cco.push_back(std::string(code) + ",Centro,5105,");
  }
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  ASSERT_TRUE(conn) << st.message();
  ASSERT_TRUE(kep55::put_visibility_rule(*conn, "ana", {18, "D000", "D149"}).ok());
  ASSERT_TRUE(kep55::put_visibility_rule(*conn, "ana", {19, "C100", "C299"}).ok());
  pasko::ForgetVisibilityRules();
  grant("Wel:nom605");
  grant("wel:nom606");
  rt::ui::Script s;
  destinations(s, 2);
  install(s);
  ASSERT_EQ(zelk::start_procedure("WEL:NOM605"), zelk::CallResult::Done);
  ASSERT_EQ(zelk::start_procedure("WEL:NOM606"), zelk::CallResult::Done);
  ASSERT_TRUE(rt::wait_for_threads(30000));
  std::vector<std::vector<std::string>> want{cco, dpt};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(line_files(2), want);
  EXPECT_TRUE(headless->errors().empty());
}

}  // namespace
}  // namespace zelktest
