// WEL:ACU620R: accumulated values by employee, detailed. One pass: the employees of the payroll
// in the range, and for each its accumulated rows between the two periods, grouped by period
// and employee with their totals.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/decimal.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Hands Row to the shared employee loop, which calls it for each accumulated row of the current
// employee. Row filters the row, loads its period and concept, splits its value and then sends it
// to the printed detail, the export and, when wanted, the line file. The data travels in the
// record buffers ACU, CPR, CPT and EMP and in the LOC_ amounts, so the reads have to come before
// the outputs.
class ACU620R final : public AccumulatedReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu620r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU620R"; }
  std::string_view Module() const override { return "ZELK009"; }

 private:
  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:tipo_nom", &GLO_TIPO_NOM);
    names.bind("glo:clase_nom", &GLO_CLASE_NOM);
    names.bind("glo:desde", &GLO_DESDE);
    names.bind("glo:hasta", &GLO_HASTA);
    bind_period_names(names);
  }

  void TakeRecord() override {
    // Row answers true for a skipped row as well as for a printed one, so a filter drops one row
    // and never ends the loop.
    EmployeeLoop({RefusalText::Driver, true, {}}, [this] { return Row(); });
  }

  // One accumulated row of the current employee; false when the run must stop.
  bool Row() {
    if (other_payroll()) return true;
    if (!ProgressYield()) return false;
    if (!row_visible(EMP.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) return true;
    read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
    GLO_ACUMULADO = acu_row_text();
    ShowProgress(GLO_ACUMULADO.get().view());
    // An excluded concept has already shown in the progress text, but it reaches neither the
    // print, the export nor the line file.
    if (in_kind.excludes(ACU.CONCEPTO.view())) return true;
    read_concept();
    // Needs the concept just read; the LOC_ amounts used by the outputs below belong to this row
    // only from here on.
    split_row();
    // Printing comes first: when it fails, the row is not exported either and the run ends.
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    if (WritesLineFile()) {
      Line()
          .text(EMP.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .text(CPR.DESCRIPCION.view())
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .plain(ACU.HORAS)
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real())
          .plain(LOC_NETO.to_real());
      AddLine();
    }
    return true;
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Titles meet values by position, in the order of the calls in AddExportRow. DESCRIPCION
    // stands twice, first for the period and then for the concept.
    static const std::vector<ExportColumn> columns = {
        {"ANO", "@s4"},      {"MES", "@s2"},          {"PERIODO", "@s2"},   {"DESCRIPCION", "@s30"},
        {"F_INI", "@d6."},   {"F_FIN", "@d6."},       {"EMPLEADO", "@s20"}, {"apenmb", "@S20"},
        {"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s60"}, {"HORAS", "@n-9.2"},  {"devenga", "@n-11"},
        {"deduce", "@n-11"}, {"neto", "@n-11"}};
    Export().FillExportColumns(columns, "Reporte Acumulados por Empleado");
  }

  void AddExportRow() {
    // Year, employee and concept come from ACU, but month and period from CPR, so the row's period
    // must have been read before.
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.ANO.view())
                              .text(CPR.MES.view())
                              .text(CPR.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

// Each call builds a new report object, so no member value passes from one run to the next.
const ProcedureRegistration registration{"WEL:ACU620R", [](std::string_view) { ACU620R().Run(); }};

}  // namespace
}  // namespace zelk
