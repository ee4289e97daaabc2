// The reference listing procedure: what its members state (cancel-button rights, the progress
// text of hidden rows, the footer gap of a class break) and the extension points of the listings
// told by difference from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "report_case_runner.h"
#include "rt/report/wmf.h"
#include "rt/thread.h"
#include "support/listing_table.h"
#include "zelk/procedures.h"
#include "zelk/reference_listing.h"

namespace zelktest {
namespace {

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Listings : public ReportCases {
 protected:
  ReportCase listing(const std::string& procedure, const std::string& destino) {
    ReportCase c;
    c.file = procedure;
    c.procedure = procedure;
    c.destino = destino;
    return c;
  }
  std::string out(const std::string& name) const { return dir->file("out") + "/" + name; }
};

TEST_F(Listings, TheGroupsRuleReachesTheCancelButtonOfTheListingsWithCancelRightsOnly) {
  struct Case {
    const char* procedure;
    const char *noejec, *ver;
    bool hidden, disabled;
  } cases[] = {
      {"WEL:NOM606", "1", "", true, false},     {"WEL:NOM607", "1", "d", false, true},
      {"WEL:NOMRPTOFI", "1", "D", false, true}, {"WEL:RPTCIU", "1", "", true, false},
      {"WEL:NOM614", "2", "D", false, false},  // a run is never a change
      {"WEL:NOM605", "1", "", false, false},    {"WEL:NOM619", "1", "", false, false},
      {"WEL:NOM620", "1", "", false, false},    {"WEL:NOM616", "1", "", false, false},
      {"WEL:NOM608", "1", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    rule(std::string(zelk::find_procedure(c.procedure)->key), "?Progress:Cancel", c.noejec, c.ver);
    run_case(listing(c.procedure, "Vista previa"));
    auto v = headless->last_view("Generando Reportes...");
    ASSERT_TRUE(v);
    const auto* cancel = v->find("?Progress:Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->hidden, c.hidden);
    EXPECT_EQ(cancel->disabled, c.disabled);
  }
}

TEST_F(Listings, AHiddenRowLeavesNoProgressText) {
  struct Case {
    const char *from, *to, *progress;
  } cases[] = {{"1101", "1102", "1102"}, {"9", "9", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    SetUp();
    ReportCase r = listing("WEL:NOM606", "Vista previa");
    r.visible.push_back({19, c.from, c.to});
    r.tables = {{"CCO",
                 {"CCOSTO", "DESCRIPCION"},
                 {{"1101", "Gerencia"}, {"1102", "Contabilidad"}, {"2101", "Planta"}}}};
    run_case(r);
    auto v = headless->last_view("Generando Reportes...");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->find("?Progress:UserString")->text, c.progress);
    TearDown();
  }
}

// The empty group footer of a bracket class leaves its 250 below the class's last bracket; a
// header and its first bracket follow each other directly.
TEST_F(Listings, ABracketClassEndsWithItsFooterGap) {
  ReportCase r = listing("WEL:NOM614", "MetaFile");
  r.tables = {{"CTI", {"CLASE_TIMP", "DESCRIPCION"}, {{"01", "Uno"}, {"02", "Dos"}}},
              {"TIM", {"CLASE_TIMP", "LIMITE_INF", "LIMITE_SUP"}, {{"01", "0", "95"}, {"02", "0", "7"}}}};
  run_case(r);
  rt::report::WmfPage page;
  ASSERT_TRUE(rt::report::read_wmf_file(out("B001.wmf"), page));
  auto y_of = [&](const std::string& text) {
    for (const auto& op : page.ops)
      if (op.kind == rt::report::WmfOp::Kind::Text && rt::clip(rt::trim_left(op.text)) == text) return op.y;
    return -1;
  };
  const int header1 = y_of("Uno"), detail1 = y_of("95"), header2 = y_of("Dos"), detail2 = y_of("7");
  ASSERT_GT(header1, 0);
  EXPECT_EQ(detail1 - header1, 229 + 10 - 21);        // header band, then the detail
  EXPECT_EQ(header2 - detail1, 198 + 250 + 21 - 10);  // detail band, the footer's gap, the header
  EXPECT_EQ(detail2 - header2, detail1 - header1);
}

// A listing told by difference: a LineFile heading line, a filter over a bound name with an order
// text in place of a key, no progress stepper, and two details per record from its own print step.
const zelk::ListingMember kToldListing{
    .procedure = "WEL:NOM608",
    .primary = "ASO",
    .line = {{"ASO:ASOCIACION"}, {"ASO:DESCRIPCION"}},
};

class ToldListing final : public zelk::ReferenceListing {
 public:
  ToldListing() : ReferenceListing(kToldListing) {}
  rt::CString<5> LOC_DESDE;

 protected:
  void BindFilterNames(rt::Bindings& names) override { names.bind_value("loc:desde", LOC_DESDE); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = "ASO:ASOCIACION >= loc:desde";
    order = "-ASO:ASOCIACION";
    return true;
  }
  void LineFileHeading() override {
    Line().text("Asociacion").text("Descripcion");
    AddLine();
  }
  void PrintRecord() override {
    if (!PrintDetail() || !PrintDetail()) return;
    WriteLine();
  }
};

TEST_F(Listings, AListingToldByDifferenceStatesOnlyItsOwnSteps) {
  add("ASO", {{"ASOCIACION", "01"}, {"DESCRIPCION", "Fondo"}});
  add("ASO", {{"ASOCIACION", "02"}, {"DESCRIPCION", "Cooperativa"}});
  add("ASO", {{"ASOCIACION", "03"}, {"DESCRIPCION", "Club"}});
  grant("Wel:nom608");
  std::filesystem::create_directories(dir->file("out"));
  for (const char* destino : {"Archivo", "MetaFile"}) {
    SCOPED_TRACE(destino);
    rt::ui::Script s;
    s.window("Destino del Informe")
        .choose("?KEP:DESTINO", destino)
        .type("?KEP:TMPFILE", out("B"))
        .press("?Aceptar");
    install(s);
    ToldListing l;
    l.LOC_DESDE = "02";
    EXPECT_EQ(l.Run(), rt::RequestCompleted);
    EXPECT_TRUE(headless->messages().empty());
  }
  EXPECT_EQ(read_lines(out("B.syt")),
            (std::vector<std::string>{"Asociacion,Descripcion,", "03,Club,", "02,Cooperativa,"}));
  EXPECT_EQ(page_lines(out("B001.wmf"), 2104),
            (std::vector<std::string>{"03  Club", "03  Club", "02  Cooperativa", "02  Cooperativa"}));

  // The listing it was told from runs next on the same thread and view, in its own key order.
  ReportCase archetype = listing("WEL:NOM608", "Archivo");
  archetype.expect["linefile"] = {"01,Fondo,", "02,Cooperativa,", "03,Club,"};
  run_case(archetype);
}

// A member that names what is not there is the listing's fault: it is told before anything opens.
TEST(ListingMember, ANameThatReachesNothingStopsTheListingWithTheName) {
  struct Case {
    zelk::ListingMember member;
    const char* named;
  } cases[] = {
      {{.procedure = "WEL:NOM608", .primary = "ASO", .line = {{"ASO:ASOCIASION"}}}, "ASO:ASOCIASION"},
      {{.procedure = "WEL:NOM608", .primary = "ASX"}, "ASX"},
      {{.procedure = "WEL:NOM608", .primary = "ASO", .sort_key = "ASOLLAVE9"}, "ASOLLAVE9"},
      {{.procedure = "WEL:NOM608", .primary = "DEP", .joins = {{"CIU", "CIULLAVE"}}}, "CIULLAVE"},
      {{.procedure = "WEL:NOM608", .primary = "ASO", .visibility_slot = 3}, "WEL:NOM608"},
      {{.procedure = "WEL:NOMEXISTE", .primary = "ASO"}, "WEL:NOMEXISTE"},
  };
  for (const Case& c : cases) {
    try {
      zelk::ReferenceListing listing(c.member);
      ADD_FAILURE() << c.named << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zelktest
