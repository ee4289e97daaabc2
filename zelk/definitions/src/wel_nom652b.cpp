// WEL:NOM652B, "Agrupaciones sus Conceptos": a range of concept groupings; "Informe" calls
// WEL:NOM652BR, which lists grouping by grouping its concepts with their sign and percentage, read
// by one statement, and offers the grid export.
#include "foska/foska.h"
#include "one_pass_report.h"
#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Built once and shared by later openings. The window runs on the plain dialog manager, so its
// button is routed by the spec itself.
const DialogSpec& nom652b_spec() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:nom652b";
    s.procedure = "WEL:NOM652B";
    s.module = "ZELK066";
    s.control_names = {"?CallLookup:2", "?glo:agrup_cpt_d", "?CallLookup", "?glo:agrup_cpt_h", "?Button6", "?Close"};
    s.close_button = "?Close";
    s.relate_file = "AGC";
    s.lists[1] = foska::FSK_BRWAGC;
    // An empty last grouping takes the first; a blank or reversed range is the user's to give.
    AddCodeRangeLookups(s, "GLO:AGRUP_CPT_D", "?CallLookup", "GLO:AGRUP_CPT_H", "?CallLookup:2", 1, "AGC",
                        "AGC:AGCLLAVE", "AGC:AGRUPACION");
    // With no conditions the route always applies; its target has to match the name under which
    // the report is registered below.
    s.routers.push_back({"?Button6", {{{}, "WEL:NOM652BR"}}});
    return s;
  }();
  return form;
}

// One pass over CAD in grouping and concept order drives the listing. AGC and CPT are only looked
// up for their descriptions, so a CAD row is never lost for want of a match.
class NOM652BR final : public OnePassReport<StandardReport> {
 public:
  std::string_view ProcedureKey() const override { return "wel:nom652br"; }
  std::string_view ProcedureName() const override { return "WEL:NOM652BR"; }
  std::string_view Module() const override { return "ZELK065"; }

 private:
  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = Relate_AGC.Open(); !st) return st;
    // Has to come before the Open of the same file, which is the call it prepares.
    Relate_VSV.SetOpenRelated();
    if (rt::data::Status st = Relate_VSV.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CAD, &Access_CPT})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override {
    Relate_AGC.Close();
    Relate_VSV.Close();
  }
  int LogoControl() const override { return 1; }

  void TakeRecord() override {
    ASC4().record().clear();
    // The headings are written before the statement runs, so a LineFile has them even when the
    // range is empty or the statement is refused.
    if (WritesLineFile()) {
      Line()
          .heading("Agrupacion ")
          .heading(" Descripcion ")
          .heading(" Concepto ")
          .heading(" Descripcion ")
          .heading(" Signo ")
          .heading(" Porcentaje ");
      AddLine();
    }
    const std::string statement = "Select * FROM CAD  WHERE  CAD.AGRUPACION >= " +
                                  pasko::FNSQLFMT(GLO_AGRUP_CPT_D.get().view()) + " AND " +
                                  " CAD.AGRUPACION <= " + pasko::FNSQLFMT(GLO_AGRUP_CPT_H.get().view()) +
                                  " ORDER BY CAD.AGRUPACION,CAD.CONCEPTO";
    // The range includes both ends; a reversed one, such as 0200 to 0100, selects no rows and
    // prints no detail.
    if (!RunSql(Access_CAD, statement, {RefusalText::Table, false, ""})) return;
    while (Access_CAD.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      // A grouping or concept that is missing prints with a blank description.
      Access_AGC.clear();
      // The key field is set after the clear, which would otherwise wipe it, and before the fetch
      // that reads it.
      AGC.AGRUPACION = CAD.AGRUPACION.view();
      // The second clear removes what the failed fetch left in the buffer. The printed codes come
      // from CAD, so a row whose grouping is missing still shows its code beside the blank
      // description.
      if (!Access_AGC.Fetch(AGC_AGCLLAVE)) Access_AGC.clear();
      Access_CPT.clear();
      CPT.CONCEPTO = CAD.CONCEPTO.view();
      if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
      // The check uses the code in CAD, so it also works for a concept missing from CPT. It stands
      // before all output: a hidden concept reaches neither the progress text, the paper, the
      // export nor the LineFile.
      if (!code_visible(3, CAD.CONCEPTO.view())) continue;
      ShowProgress(CAD.AGRUPACION.view());
      if (!Print("?DETAIL")) return;
      // Reached only after the detail has printed, so a row at which printing ends is in neither
      // the export nor the LineFile.
      Export().AddExportRow(ExportQueues::Row()
                                .text(CAD.AGRUPACION.view())
                                .text(AGC.DESCRIPCION.view())
                                .text(CAD.CONCEPTO.view())
                                .text(CPT.DESCRIPCION.view())
                                .text(CAD.SIGNO.view())
                                .number(CAD.PORCENT));
      ASC4().record().clear();
      if (WritesLineFile()) {
        Line()
            .text(CAD.AGRUPACION.view())
            .text(AGC.DESCRIPCION.view())
            .text(CAD.CONCEPTO.view())
            .text(CPT.DESCRIPCION.view())
            .text(CAD.SIGNO.view())
            .number("@n015.2", CAD.PORCENT);
        AddLine();
      }
    }
  }

  bool HasExport() const override { return true; }
  void FillExportColumns() override {
    // The six columns are matched by position with the values TakeRecord adds for each row; a
    // change in one needs the same change in the other.
    static const std::vector<ExportColumn> columns = {{"Agrupacion", "@s4"}, {"Descripcion", "@s60"},
                                                      {"Concepto", "@s4"},   {"Descripcion", "@s60"},
                                                      {"SIGNO", "@s1"},      {"Porcentaje", "@n12.4"}};
    Export().FillExportColumns(columns, "Reporte de Agrupaciones");
  }
};

const ProcedureRegistration window{"WEL:NOM652B", [](std::string_view) { RunDialog(nom652b_spec()); }};
// Both lambdas ignore their argument: the report takes its range from the globals the window
// filled, so these have to be set before it is started by name.
const ProcedureRegistration report{"WEL:NOM652BR", [](std::string_view) { NOM652BR().Run(); }};

}  // namespace
}  // namespace zelk
