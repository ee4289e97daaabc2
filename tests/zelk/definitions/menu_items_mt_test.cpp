// The items of the reports menu that lead to the definition listings, each on a thread of its
// own: the listings write their LineFiles, the windows open.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "rt/thread.h"
#include "support/definition_table.h"
#include "zelk/procedures.h"
#include "zelk/reports_menu.h"
#include "zelk_test_support.h"

namespace zelktest {
namespace {

// Adds nothing to ModuleTest; it only gives the test below a suite name of its own.
class DefinitionMenu : public ModuleTest {};

TEST_F(DefinitionMenu, EachItemStartsItsListingOrWindow) {
  for (const CaseTable& t : definition_fixture())
    for (const auto& row : t.rows) {
      // Cells pair with column names by position, so a row must not hold more cells than its table
      // has columns.
      vord55::FieldValues fields;
      for (std::size_t i = 0; i < row.size(); ++i) fields.push_back({t.columns[i], row[i]});
      add(t.name, fields);
    }
  grant("welk:Mnu");
  const std::vector<std::string> listings = {"WEL:NOM650", "WEL:NOM651", "WEL:NOM653", "WEL:NOM652A", "WEL:HRM631"};
  const std::vector<std::pair<std::string, std::string>> windows = {
      {"WEL:NOM652B", "Agrupaciones sus Conceptos"}, {"WEL:WINCPTCONT", "Definicion de Contabilizacion"}};
  rt::ui::Script s;
  rt::ui::Scene& menu = s.window("Módulo de Informes");
  // Grants the right to the procedure under its registered key, then adds to the menu's scene a
  // press of the control tied to it. Nothing is pressed yet: the script runs only once installed.
  auto press_item = [&](const std::string& procedure) {
    grant(std::string(zelk::find_procedure(procedure)->key));
    for (const zelk::MenuItem& item : zelk::reports_menu_items())
      if (item.procedure == procedure) menu.press(std::string(item.control));
  };
  // Filled from the same table the single-listing tests use. A listing without a case there would
  // leave this one entry short and fail the comparison.
  std::vector<std::vector<std::string>> want;
  for (const std::string& p : listings) {
    press_item(p);
    for (const DefinitionCase& c : definition_cases())
      if (c.procedure == p) want.push_back(c.linefile);
  }
  for (const auto& [procedure, title] : windows) {
    press_item(procedure);
    s.window(title).close();
  }
  // The dialogs share one title and the listings run on separate threads, so number k is only a
  // file name: 1.syt need not belong to the first listing.
  for (std::size_t k = 1; k <= listings.size(); ++k)
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", "Archivo")
        .type("?KEP:TMPFILE", dir->file(std::to_string(k)))
        .press("?Aceptar");
  install(s);
  zelk::call_procedure("WELK:MNU");
  // The files are read only after the threads have ended, otherwise a listing could still be half
  // written.
  ASSERT_TRUE(rt::wait_for_threads(30000));

  std::vector<std::vector<std::string>> got;
  for (std::size_t k = 1; k <= listings.size(); ++k) {
    // A file that was never written reads as no lines, which matches no expected listing.
    std::vector<std::string> lines;
    std::ifstream in(dir->file(std::to_string(k) + ".syt"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    got.push_back(lines);
  }
  // Sorting both sides pairs the listings by content, whichever dialog each thread answered.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  for (const auto& [procedure, title] : windows) {
    const auto records = headless->windows();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const auto& w) { return w.title == title; }))
        << procedure;
  }
  EXPECT_TRUE(headless->errors().empty()) << headless->errors()[0];
  // A press or dialog that was scripted but never reached fails here.
  EXPECT_TRUE(headless->unused_steps().empty()) << headless->unused_steps()[0];
}

}  // namespace
}  // namespace zelktest
