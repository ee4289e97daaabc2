// WEL:RPTACUCCOS, "Acumulados por Concepto Centro de Costos" / "Sumario": one statement over the
// accumulated rows of the ranges joined to their employees, in concept and cost-centre order; a
// hidden detail per row feeds the totals per concept and cost centre, and the summary queue keeps
// one entry per concept and cost centre for the export and the LineFile.
#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// One entry per concept and cost centre; it keeps no net.
struct QLOC_t {
  rt::String<4> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0;
  rt::String<20> CCOSTO;
  rt::String<30> CCODESCRIPCION;
  static const rt::RecordLayout& layout() {
    using Self = QLOC_t;
    static const rt::RecordLayout l{"QLOC",
                                    {RT_F(CONCEPTO), RT_F(DESCRIPCION), RT_F(HORAS), RT_F(DEVENG),
                                     RT_F(DEDUCC), RT_F(CCOSTO), RT_F(CCODESCRIPCION)}};
    return l;
  }
};

const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::CONCEPTO, &QLOC_t::CCOSTO};
  return key;
}

class RPTACUCCOS final : public WithSummaryQueue<QLOC_t> {
 public:
  std::string_view ProcedureKey() const override { return "Wel:RptAcuCcoS"; }
  std::string_view ProcedureName() const override { return "WEL:RPTACUCCOS"; }
  std::string_view Module() const override { return "ZELK049"; }

 private:
  bool CancelButtonRights() const override { return true; }

  // ACU and VSV through their relations; CPR, EMP, NOM, CCO and CPT put to use.
  rt::data::Status OpenFiles() override {
    for (rt::data::RelationManager* r : {&Relate_ACU, &Relate_VSV})
      if (rt::data::Status st = r->Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CPR, &Access_EMP, &Access_NOM, &Access_CCO, &Access_CPT})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }

  // The header's dates from the calendar of the chosen payroll as it stands, and its payroll.
  void SetUp() override {
    LOC_STRING = period_range_text(PayrollKey::AsStored);
    Access_NOM.clear();
    NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
    NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
    if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();
  }

  // The one pass, sorted by its key and with progress along it.
  ReportDriver Driver() override {
    ReportDriver d = OnePassDriver();
    d.sort_key = &VSV_VSVLLAVE;
    d.step_key = "VSV:IDVARIABLE";
    return d;
  }

  // The summary lines only: no line is written after them.
  void TakeRecord() override {
    QLOC.free();
    ReportDataLoop();
    QLOC.sort(qloc_key());
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) {
      Export().AddExportRow(ExportQueues::Row()
                                .text(e.CONCEPTO.view())
                                .text(e.DESCRIPCION.view())
                                .text(e.CCOSTO.view())
                                .text(e.CCODESCRIPCION.view())
                                .number(e.HORAS)
                                .number(e.DEVENG)
                                .number(e.DEDUCC));
      ASC4().record().clear();
      if (!WritesLineFile()) return;
      Line()
          .text(e.CONCEPTO.view())
          .text(e.DESCRIPCION.view())
          .text(e.CCOSTO.view())
          .text(e.CCODESCRIPCION.view())
          .number("N08.2", e.HORAS)
          .number("N012", e.DEVENG)
          .number("N012", e.DEDUCC);
      AddLine();
    });
  }

  void ReportDataLoop() {
    std::string p;
    if (!concat_operator(p)) return;
    const std::string statement =
        " SELECT * FROM ACU, EMP  WHERE  ACU.EMPLEADO = EMP.EMPLEADO AND  EMP.CCOSTO  >= " +
        pasko::FNSQLFMT(GLO_CCOSTO_D.get().view()) + " AND " +
        " EMP.CCOSTO <= " + pasko::FNSQLFMT(GLO_CCOSTO_H.get().view()) + " AND " +
        " EMP.EMPLEADO  >= " + pasko::FNSQLFMT(GLO_E_D.get().view()) + " AND " +
        " EMP.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) + " AND " +
        " ACU.CONCEPTO >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " AND " +
        " ACU.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view()) + " AND " + acu_period_range(p) +
        " ORDER BY ACU.CONCEPTO,EMP.CCOSTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO";
    if (!RunSql(Access_ACU, statement, {RefusalText::Driver, true, {}})) return;
    std::string last_employee;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      if (other_payroll()) continue;
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      GLO_ACUMULADO =
          ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str() + " " + ACU.CONCEPTO.str() + ACU.EMPLEADO.str();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (last_employee != ACU.EMPLEADO.clip()) ReadEmployee(last_employee);
      read_concept();
      split_row();
      if (!Print("?DETAIL1")) return;
      AccumulateSummary(
          QLOC, qloc_key(),
          [](QLOC_t& q) {
            q.CONCEPTO = ACU.CONCEPTO.view();
            q.CCOSTO = CCO.CCOSTO.view();
          },
          [](QLOC_t& q) {
            q.DESCRIPCION = CPT.DESCRIPCION.view();
            q.CCODESCRIPCION = CCO.DESCRIPCION.view();
          },
          row_values());
    }
  }

  // The row's employee and its present cost centre, read when the employee changes. A missing
  // employee leaves the whole record cleared, so its rows go under no other employee's cost
  // centre; a missing cost centre leaves CCO cleared.
  static void ReadEmployee(std::string& last_employee) {
    last_employee = ACU.EMPLEADO.clip();
    Access_EMP.clear();
    EMP.EMPLEADO = ACU.EMPLEADO.view();
    if (!Access_EMP.Fetch(EMP_EMPLLAVE)) Access_EMP.clear();
    Access_CCO.clear();
    CCO.CCOSTO = EMP.CCOSTO.view();
    if (!Access_CCO.Fetch(CCO_CCOLLAVE)) Access_CCO.clear();
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s30"}, {"CCOSTO", "@s20"},  {"CCODESCRIPCION", "@s30"},
        {"HORAS", "@n10.2"}, {"DEVENG", "@n10.2"},    {"DEDUCC", "@n10.2"}};
    Export().FillExportColumns(columns, "Acumulados por Concepto Centro de Costos", "0");
  }
};

const ProcedureRegistration registration{"WEL:RPTACUCCOS", [](std::string_view) { RPTACUCCOS().Run(); }};

}  // namespace
}  // namespace zelk
