// WEL:ACU631R: accumulated values of an employee range between two payroll periods, one group per
// employee with its salary per hour and within it one per payroll period with its concepts. The
// employees of the chosen payroll come from one statement, their rows from one statement each.
#include <string>
#include <string_view>

#include "employee_range_detail.h"
#include "rt/decimal.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// Prints payroll rows employee by employee, using two nested reads. TakeRecord walks the employees
// through EmployeeRangeLoop, works out each one's salary and calls ReportDataLoop, which queries
// that employee's rows and passes the accepted ones to RowStep. The current employee stays in the
// EMP buffer throughout, and the inner query, the calendar lookup and the export all read it, so
// nothing in between may move EMP. A false return at either level stops the whole run.
class ACU631R final : public EmployeeRangeDetailReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu631r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU631R"; }
  std::string_view Module() const override { return "ZELK052"; }

 private:
  static constexpr int kYieldEvery = 200;  // employees and rows counted together

  // Two decimals are kept, so amounts are held in hundredths before they are printed or exported.
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;
  std::string employees_;  // the employee statement, kept for its stop box

  int LogoControl() const override { return 9; }

  void BindLocals(rt::Bindings& vars) override {
    EmployeeRangeDetailReport::BindLocals(vars);
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
  }

  void BindFilterNames(rt::Bindings& names) override {
    EmployeeRangeDetailReport::BindFilterNames(names);
    // Bound by address, so a filter sees the name held when it is evaluated, not the one at
    // start-up.
    names.bind("glo:apenmb", &GLO_APENMB);
  }

  void SetUp() override {
    EmployeeRangeDetailReport::SetUp();
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    LOC_NETO = 0;
  }

  void TakeRecord() override {
    std::string p;
    // The period condition needs the operator; without it no employee is read.
    if (!concat_operator(p)) return;
    // Passing the report itself makes the loop follow progress and read employees through NextRow.
    // The callback yields first, so a stop request is noticed before the salary and the rows are
    // worked out.
    rt::data::Status st = EmployeeRangeLoop(employees_, [&] {
      if (!ProgressYield(kYieldEvery)) return false;
      // Must come before the rows, since each of them carries the salary and the name.
      EmployeeSalary();
      return ReportDataLoop(p);
    }, this);
    // A run stopped by the callback comes back as success, so this box appears only for a refused
    // statement or a failed read.
    if (!st) {
      const std::string text = rt::clip(employees_);
      // Copied before the box opens, so the statement can already be pasted elsewhere while the
      // message is showing.
      rt::ui::set_clipboard(text);
      rt::ui::stop_box(refusal_text(st, text, {RefusalText::Statement, true, {}}));
    }
  }

  // The rows of the employee in the EMP buffer; false when the run must stop.
  bool ReportDataLoop(const std::string& p) {
    statement = "SELECT * FROM ACU  WHERE  ACU.EMPLEADO = " + pasko::FNSQLFMT(EMP.EMPLEADO.view()) + " AND " +
                concept_and_period_range(p) + " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
    // Going on after a refused statement leaves this employee without rows.
    if (!RunSql(Access_ACU, statement, {RefusalText::Driver, true, {}})) return !Stopped();
    // Reads directly and not through NextRow, because the progress display follows the employee
    // statement.
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield(kYieldEvery)) return false;
      // Hidden rows are skipped before ShowRow, while rows excluded as paid in kind are still
      // shown and only then skipped.
      if (!row_visible(EMP.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      ShowRow();
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      if (!RowStep()) return false;
    }
    // Running out of rows returns true, so the loop goes on to the next employee; only a stop
    // returns false.
    return !Stopped();
  }

  // The period in the employee's own payroll calendar and the concept of the row; a missing one
  // prints blank.
  static void ReadPeriodAndConcept() {
    Access_CPR.clear();
    // The payroll type and class come from the employee, the year, month and period from the row;
    // together they form the calendar key.
    CPR.TIPO_NOM = EMP.TIPO_NOM.view();
    CPR.CLASE_NOM = EMP.CLASE_NOM.view();
    CPR.ANO = ACU.ANO.view();
    CPR.MES = ACU.MES.view();
    CPR.PERIODO = ACU.PERIODO.view();
    // Clearing again after a failed fetch also wipes the key fields just filled in, so nothing
    // half set reaches the print.
    if (!Access_CPR.Fetch(CPR_CPRLLAVE)) Access_CPR.clear();
    Access_CPT.clear();
    CPT.CONCEPTO = ACU.CONCEPTO.view();
    if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
  }

  bool RowStep() {
    // Has to come first: split_value needs the concept type, and the layout needs the period and
    // the descriptions.
    ReadPeriodAndConcept();
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    // When printing fails the row goes neither to the export nor to the file, and the false return
    // ends the run.
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    ASC4().record().clear();
    if (WritesLineFile()) {
      // The period fields come before the concept here, and the cost centre, which the export does
      // carry, is not part of the line.
      Line()
          .text(ACU.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .number("n015", LOC_SALARIO)
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .text(CPR.DESCRIPCION.view())
          .date(CPR.F_INI)
          .date(CPR.F_FIN)
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .number("n015", ACU.HORAS)
          .number("n015", LOC_DEVENGA)
          .number("n015", LOC_DEDUCE)
          .number("n015", LOC_NETO);
      AddLine();
    }
    return true;
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Sixteen columns, paired by position with AddExportRow. The first DESCRIPCION is the
    // period's, the second the concept's.
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"}, {"NOMBRE", "@S35"},     {"SALARIO", "@n12.2"},   {"ANO", "@s4"},
        {"MES", "@s2"},       {"PERIODO", "@s2"},     {"DESCRIPCION", "@s30"}, {"F_INI", "@d6."},
        {"F_FIN", "@d6."},    {"CONCEPTO", "@s4"},    {"DESCRIPCION", "@s60"}, {"CENTRO DE COSTO", "@s20"},
        {"HORAS", "@n-9.2"},  {"DEVENGA", "@n-15.2"}, {"DEDUCE", "@n-15.2"},   {"NETO", "@n-11"}};
    Export().FillExportColumns(columns, "Reporte Empleados Periodo  Detallado");
  }

  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .number(LOC_SALARIO)
                              .text(ACU.ANO.view())
                              .text(CPR.MES.view())
                              .text(CPR.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(EMP.CCOSTO.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

// The object lives for one run only, so the kept statement and the amounts start fresh each time.
const ProcedureRegistration registration{"WEL:ACU631R", [](std::string_view) { ACU631R().Run(); }};

}  // namespace
}  // namespace zelk
