// WEL:ACU650R: accumulated values of a concept range between two payroll periods, one group per
// concept and within it one per employee with its periods. One SQL statement joined with the
// employees reads every row in print order.
#include <optional>
#include <string>

#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/decimal.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"
#include "zelk/report_summary.h"

#include "concept_range.h"

namespace zelk {
namespace {

using namespace vord55;

class ACU650R final : public ConceptRangeReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu650r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU650R"; }
  std::string_view Module() const override { return "ZELK017"; }

 private:
  // The run reads the employee, concept and period of every row: each once. Rows come by concept
  // and employee, and nothing else in the loop sets EMP's and CPT's buffers, so a row of the same
  // employee or concept as the one before reads nothing (FetchForRow).
  rt::data::FetchMemo<EMP_Record> employees;
  rt::data::FetchMemo<CPT_Record> concepts;
  rt::data::FetchMemo<CPR_Record> periods;

  std::string statement(const std::string& p) const {
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    std::string s =
        " SELECT ACU.* FROM ACU, EMP  WHERE  ACU.EMPLEADO   = EMP.EMPLEADO AND  EMP.EMPLEADO  >= " +
        pasko::FNSQLFMT(GLO_E_D.get().view()) + " AND " +
        " EMP.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) + " AND ";
    if (GLO_SINNOM.get() != 1)
      s += " EMP.TIPO_NOM   = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " AND " +
           " EMP.CLASE_NOM  = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view()) + " AND ";
    s += " ACU.CONCEPTO  >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " AND " +
         " ACU.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view()) + " AND " + " ACU.ANO " + p +
         " ACU.MES " + p + " ACU.PERIODO >=  " + pasko::FNSQLFMT(from) + " AND " + " ACU.ANO " + p +
         " ACU.MES " + p + " ACU.PERIODO <= " + pasko::FNSQLFMT(to) +
         " ORDER BY ACU.CONCEPTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO";
    return s;
  }

  void TakeRecord() override { ReportDataLoop(); }

  void ReportDataLoop() {
    std::string p;
    if (rt::data::Status st = driver_pegar(p); !st) {
      rt::ui::stop_box(st.text + " " + st.driver_text);
      return;
    }
    if (!RunSql(Access_ACU, statement(p), {RefusalText::Table, true, "ACU", true})) return;
    employees.ForgetRow();
    concepts.ForgetRow();
    while (!Stopped() && NextRow(Access_ACU) == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      if (other_payroll()) continue;
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      employees.FetchForRow(Access_EMP, EMP_EMPLLAVE, ACU.EMPLEADO.str(), [] { EMP.EMPLEADO = ACU.EMPLEADO.view(); });
      concepts.FetchForRow(Access_CPT, CPT_CPTLLAVE, ACU.CONCEPTO.str(), [] { CPT.CONCEPTO = ACU.CONCEPTO.view(); });
      GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      // Rows the user may not see are left out, as in the other concept-range reports.
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (!RowStep()) return;
    }
  }

  bool RowStep() {
    read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view(), periods);
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    ASC4().record().clear();
    if (WritesLineFile()) {
      Line()
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .text(ACU.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .text(CPR.DESCRIPCION.view())
          .date(CPR.F_INI)
          .date(CPR.F_FIN)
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
    static const std::vector<ExportColumn> columns = {
        {"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s60"}, {"EMPLEADO", "@s20"}, {"apenmb", "@S35"},
        {"ANO", "@s4"},      {"MES", "@s2"},          {"PERIODO", "@s2"},   {"DESCRIPCION", "@s30"},
        {"F_INI", "@d6."},   {"F_FIN", "@d6."},       {"HORAS", "@n-9.2"},  {"devenga", "@n-16"},
        {"deduce", "@n-16"}, {"neto", "@n-16"}};
    Export().FillExportColumns(columns, "ReporteConcepto Empleado Detallado");
  }

  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(ACU.ANO.view())
                              .text(CPR.MES.view())
                              .text(CPR.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

const ProcedureRegistration registration{"WEL:ACU650R", [](std::string_view) { ACU650R().Run(); }};

}  // namespace
}  // namespace zelk
