// WEL:NOM601R, "Calendarios de Procesos": the reference listing over CPR joined with its payroll,
// for a range of payrolls in key order (type, then class), a group per payroll, three lines per
// period, and the titles of the period concepts and variables read once from VSY.
#include "rt/process.h"
#include "vord55/globals.h"
#include "vord55/tables_payroll.h"
#include "vord55/tables_reference.h"
#include "zelk/globals.h"
#include "zelk/reference_listing.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using Unmatched = rt::data::View::Unmatched;

const ListingMember NOM601R_member{
    .procedure = "WEL:NOM601R",
    .primary = "CPR",
    .sort_key = "CPRLLAVE",
    .joins = {{"NOM", "NOMLLAVE", Unmatched::Kept}},
    .step_field = "CPR:TIPO_NOM",
    // Concepts 2 and 3 are written in the order 3, 2, as the files' readers know them.
    .line = {{"CPR:ANO"},           {"CPR:MES"},           {"CPR:PERIODO"},         {"CPR:DESCRIPCION"},
             {"CPR:F_INI", "@D6."}, {"CPR:F_FIN", "@D6."}, {"CPR:F_CIERRE_DATE", "@D6."},
             {"CPR:MES_CONTABLE"},  {"CPR:MENSAJE"},       {"CPR:F_CIERRE_TIME"},   {"CPR:CON_PER_01"},
             {"CPR:CON_PER_03"},    {"CPR:CON_PER_02"},    {"CPR:CON_PER_04"},      {"CPR:CON_PER_05"},
             {"CPR:CON_PER_06"},    {"CPR:CON_PER_07"},    {"CPR:CON_PER_08"},      {"CPR:CON_PER_09"},
             {"CPR:CON_PER_10"},    {"CPR:VAR_PER_01", "@n015"}, {"CPR:VAR_PER_02", "@n015"},
             {"CPR:VAR_PER_03", "@n015"}, {"CPR:VAR_PER_04", "@n015"}, {"CPR:VAR_PER_05", "@n015"},
             {"CPR:VAR_PER_06", "@n015"}, {"CPR:VAR_PER_07", "@n015"}, {"CPR:VAR_PER_08", "@n015"},
             {"CPR:VAR_PER_09", "@n015"}, {"CPR:VAR_PER_10", "@n015"}},
};

class NOM601R final : public ReferenceListing {
 public:
  NOM601R() : ReferenceListing(NOM601R_member) {}

 protected:
  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:tipo_d", &GLO_TIPO_D);
    names.bind("glo:tipo_h", &GLO_TIPO_H);
    names.bind("glo:clase_d", &GLO_CLASE_D);
    names.bind("glo:clase_h", &GLO_CLASE_H);
  }

  // The calendar and its titles; the payroll of each row comes with it through the join.
  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = ReferenceListing::OpenFiles(); !st) return st;
    if (rt::data::Status st = vord55::Relate_VSY.Open(); !st) return st;
    vsy_open_ = true;
    rt::data::Status st = vord55::Access_NOM.Open();
    nom_open_ = st.ok();
    return st;
  }
  void CloseFiles() override {
    if (nom_open_) vord55::Access_NOM.Close();
    if (vsy_open_) vord55::Relate_VSY.Close();
    nom_open_ = vsy_open_ = false;
    ReferenceListing::CloseFiles();
  }

  // The titles of the one VSY row stand in its buffer for the whole run; none: blank titles.
  void SetUp() override {
    vord55::Access_VSY.clear();
    if (RunSql(vord55::Access_VSY, "SELECT * FROM VSY")) vord55::Access_VSY.next();
  }

  // The payrolls from the first to the last in key order: type first, then class.
  bool BuildFilter(std::string& filter, std::string& order) override {
    ReferenceListing::BuildFilter(filter, order);
    filter =
        "(cpr:tipo > glo:tipo_d or (cpr:tipo = glo:tipo_d and cpr:clase >= glo:clase_d)) and "
        "(cpr:tipo < glo:tipo_h or (cpr:tipo = glo:tipo_h and cpr:clase <= glo:clase_h))";
    return true;
  }

  // The check's code is the fixed text "CPR": one answer for the whole run.
  int ValidateRecord() override {
    if (!code_visible(1, "CPR")) return rt::ProcessClass::kRecordFiltered;
    ShowProgress(vord55::CPR.TIPO_NOM.clip() + vord55::CPR.CLASE_NOM.clip());
    return 0;
  }

 private:
  bool vsy_open_ = false, nom_open_ = false;
};

const ProcedureRegistration registration{"WEL:NOM601R", [](std::string_view) { NOM601R().Run(); }};

}  // namespace
}  // namespace zelk
