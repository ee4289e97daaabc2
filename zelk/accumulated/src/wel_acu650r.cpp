// WEL:ACU650R: accumulated values of a concept range between two payroll periods, one group per
// concept and within it one per employee with its periods. One SQL statement joined with the
// employees reads every row in print order.
#include <optional>
#include <string>
#include <utility>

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
  std::string name_;  // GLO:APENMB as the loop last set it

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

  // The thread's buffers the loop works on, each looked up once a run.
  struct Buffers {
    ACU_Record& acu = ACU;
    EMP_Record& emp = EMP;
    CPT_Record& cpt = CPT;
    CPR_Record& cpr = CPR;
  };

  void ReportDataLoop() {
    std::string p;
    if (rt::data::Status st = driver_pegar(p); !st) {
      rt::ui::stop_box(st.text + " " + st.driver_text);
      return;
    }
    if (!RunSql(Access_ACU, statement(p), {RefusalText::Table, true, "ACU", true})) return;
    employees.ForgetRow();
    concepts.ForgetRow();
    const Buffers b;
    RunPayroll payroll;
    rt::data::FileManager& emp_file = Access_EMP;
    rt::data::FileManager& cpt_file = Access_CPT;
    // GLO:APENMB, the name of the row's employee, made again only when EMP holds another name.
    std::optional<std::pair<std::string, std::string>> named;
    while (!Stopped() && NextRow(Access_ACU) == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      if (payroll.other(b.acu)) continue;
      if (in_kind.excludes(b.acu.CONCEPTO.view())) continue;
      employees.FetchForRow(emp_file, EMP_EMPLLAVE, b.acu.EMPLEADO.str(),
                            [&b] { b.emp.EMPLEADO = b.acu.EMPLEADO.view(); });
      concepts.FetchForRow(cpt_file, CPT_CPTLLAVE, b.acu.CONCEPTO.str(),
                           [&b] { b.cpt.CONCEPTO = b.acu.CONCEPTO.view(); });
      if (!named || named->first != b.emp.APELLIDO.str() || named->second != b.emp.NOMBRE.str()) {
        GLO_APENMB = b.emp.APELLIDO.clip() + " " + b.emp.NOMBRE.clip();
        name_ = GLO_APENMB.get().str();
        named.emplace(b.emp.APELLIDO.str(), b.emp.NOMBRE.str());
      }
      // Rows the user may not see are left out, as in the other concept-range reports.
      if (!row_visible(b.acu.EMPLEADO.view(), b.acu.CONCEPTO.view(), 0)) continue;
      std::string progress = acu_row_text();
      GLO_ACUMULADO = progress;
      ShowProgress(progress);
      if (!RowStep(b, payroll)) return;
    }
  }

  bool RowStep(const Buffers& b, RunPayroll& payroll) {
    const ACU_Record& acu = b.acu;
    const CPR_Record& cpr = b.cpr;
    payroll.read_period(b.cpr, acu.ANO.view(), acu.MES.view(), acu.PERIODO.view(), periods);
    split_value(b.cpt.TIPO.view(), acu.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    if (!Print("?DETAIL1")) return false;
    AddExportRow(b);
    if (WritesLineFile()) {
      Line()
          .text(acu.CONCEPTO.view())
          .text(b.cpt.DESCRIPCION.view())
          .text(acu.EMPLEADO.view())
          .text(name_)
          .text(acu.ANO.view())
          .text(acu.MES.view())
          .text(acu.PERIODO.view())
          .text(cpr.DESCRIPCION.view())
          .date(cpr.F_INI)
          .date(cpr.F_FIN)
          .plain(acu.HORAS)
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real())
          .plain(LOC_NETO.to_real());
      AddLine();
    } else {
      ASC4().record().clear();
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

  void AddExportRow(const Buffers& b) {
    Export().AddExportRow(ExportQueues::Row()
                              .text(b.acu.CONCEPTO.view())
                              .text(b.cpt.DESCRIPCION.view())
                              .text(b.acu.EMPLEADO.view())
                              .text(name_)
                              .text(b.acu.ANO.view())
                              .text(b.cpr.MES.view())
                              .text(b.cpr.PERIODO.view())
                              .text(b.cpr.DESCRIPCION.view())
                              .date(b.cpr.F_INI)
                              .date(b.cpr.F_FIN)
                              .number(b.acu.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

const ProcedureRegistration registration{"WEL:ACU650R", [](std::string_view) { ACU650R().Run(); }};

}  // namespace
}  // namespace zelk
