// WEL:ACU610R: accumulated values by concept, detailed. For each concept of the range, one SQL
// statement reads its accumulated rows between the two payroll periods; rows are grouped by
// period and concept with their totals.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/data/fetch_memo.h"
#include "rt/decimal.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Prints one detail line per accumulated row and hands the same row to the export and, when it is
// wanted, to the line file. BuildFilter limits and orders the concepts, and TakeRecord works for
// the one then in the CPT buffer: it builds an SQL statement for that concept and walks the rows
// returned. The loop fills shared buffers step by step, CPR by period, EMP by employee, then the
// split amounts. Print, AddExportRow and the line builder come last because they take their values
// from those buffers.
class ACU610R final : public StandardReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu610r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU610R"; }
  std::string_view Module() const override { return "ZELK008"; }

 private:
  rt::Decimal<13, 2> LOC_DEVENGA;
  rt::Decimal<11, 2> LOC_DEDUCE, LOC_NETO;
  rt::CString<41> LOC_STRING;
  InKindRule in_kind;
  // Year, month and period joined as text fill the eight characters exactly: "2023", "04" and "01"
  // give "20230401".
  rt::String<8> last_period, current_period;
  rt::data::FetchMemo<EMP_Record> employees;  // every row's employee, read once per run

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:desde", &GLO_DESDE);
    names.bind("glo:hasta", &GLO_HASTA);
    bind_period_names(names);
  }

  rt::data::Status OpenFiles() override {
    Relate_ACU.SetOpenRelated();
    // A failed open ends the method with its status, before any of the four lookup files is tried.
    if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CPR, &Access_NOM, &Access_CPT, &Access_EMP})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override { Relate_ACU.Close(); }

  void SetUp() override {
    in_kind.read(0);
    LOC_STRING = period_range_text();
  }

  ReportDriver Driver() override { return ConceptViewDriver(); }

  bool BuildFilter(std::string& filter, std::string& order) override {
    // Both ends are included: equal ends select a single concept, and a start above the end
    // selects none.
    filter = "CPT:CONCEPTO >= " + pasko::FNSQLFMT(GLO_DESDE.get().view()) + " AND " +
             "CPT:CONCEPTO <= " + pasko::FNSQLFMT(GLO_HASTA.get().view());
    order = "CPT:CONCEPTO";
    return true;
  }

  // The concept is read from the CPT buffer at the moment of the call, so the same p gives a
  // different statement once CPT has moved on. Ordering by year, month and period first keeps the
  // rows of a period together, which the change test in ReportDataLoop relies on.
  std::string statement(const std::string& p) const {
    return "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " +
           acu_period_range(p) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO,ACU.EMPLEADO";
  }

  void TakeRecord() override { ReportDataLoop(); }

  void ReportDataLoop() {
    // Forgetting the period of the previous concept makes the first row of this payroll call
    // read_period again, even when both concepts meet in the same period.
    last_period = "";
    std::string p;
    if (!concat_operator(p)) return;
    if (!RunSql(Access_ACU, statement(p), {RefusalText::Driver, true, {}})) return;
    SqlAhead(Access_ACU, [&] { return statement(p); });
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      // Tested before the period change, so a row of another payroll neither triggers read_period
      // nor alters last_period.
      if (other_payroll()) continue;
      current_period = ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str();
      // With rows in periods 20230401, 20230401 and 20230402, read_period runs for the first and
      // the third row only.
      if (current_period.str() != last_period.str()) {
        read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
        last_period = current_period.str();
      }
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      Access_EMP.clear();
      EMP.EMPLEADO = rt::upper(ACU.EMPLEADO.view());
      // When the employee is not found the buffer is emptied, so the row cannot carry the name or
      // cost centre of the employee before it. The visibility test below reads the code from EMP,
      // not from ACU, and so depends on this step.
      if (!employees.Fetch(Access_EMP, EMP_EMPLLAVE)) Access_EMP.clear();
      if (!row_visible(rt::upper(EMP.EMPLEADO.view()), rt::upper(CPT.CONCEPTO.view()), 0)) continue;
      GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      // The three amounts are bound by name in BindLocals, so they must hold this row's split
      // before Print is called.
      split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
      if (!Print("?DETAIL1")) return;
      AddExportRow();
      ASC4().record().clear();
      if (WritesLineFile()) {
        // Same order as the export row, but without the cost centre: 14 values against 15.
        Line()
            .text(ACU.ANO.view())
            .text(ACU.MES.view())
            .text(ACU.PERIODO.view())
            .text(CPR.DESCRIPCION.view())
            .date(CPR.F_INI)
            .date(CPR.F_FIN)
            .text(ACU.CONCEPTO.view())
            .text(CPT.DESCRIPCION.view())
            .text(ACU.EMPLEADO.view())
            .text(GLO_APENMB.get().view())
            .number("n015.2", ACU.HORAS)
            .number("n015", LOC_DEVENGA)
            .number("n015", LOC_DEDUCE)
            .number("n015", LOC_NETO);
        AddLine();
      }
    }
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // The position links a heading to its value, so this list and AddExportRow must change
    // together. The first DESCRIPCION is the period's text from CPR, the second the concept's from
    // CPT.
    static const std::vector<ExportColumn> columns = {
        {"ANO", "@s4"},       {"MES", "@s2"},        {"PERIODO", "@s2"},          {"DESCRIPCION", "@s30"},
        {"F_INI", "@d6."},    {"F_FIN", "@d6."},     {"CONCEPTO", "@s4"},         {"DESCRIPCION", "@s60"},
        {"EMPLEADO", "@s20"}, {"NOMBRE", "@S35"},    {"CENTRO DE COSTO", "@s20"}, {"HORAS", "@n-9.2"},
        {"DEVENGA", "@n-11"}, {"DEDUCE", "@n-15.2"}, {"NETO", "@n-15.2"}};
    Export().FillExportColumns(columns, "Reporte Acumulados por Concepto Detallado ");
  }

  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.ANO.view())
                              .text(ACU.MES.view())
                              .text(ACU.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(EMP.CCOSTO.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

// Each run builds a new ACU610R, so the employee memo and the period fields start empty every
// time.
const ProcedureRegistration registration{"WEL:ACU610R", [](std::string_view) { ACU610R().Run(); }};

}  // namespace
}  // namespace zelk
