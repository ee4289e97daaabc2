// WEL:ACU630R: accumulated values of an employee range between two payroll periods, one group per
// employee with its salary per hour and within it one per concept with its periods. One statement
// over ACU joined with the payroll calendar reads every row, as text, through the work file WQBS.
#include <string>
#include <string_view>

#include "employee_range_detail.h"
#include "rt/date.h"
#include "rt/number.h"
#include "rt/text.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// A column of the work file as a number; text that is no number reads as 0.
double column_number(std::string_view text) {
  return rt::parse_number(rt::clip(text)).value_or(0);
}

// Drops any fraction, so "3.00" reads as 3, and unreadable text as 0.
int column_int(std::string_view text) {
  return static_cast<int>(column_number(text));
}

// The day of three columns (year, month, day); no date when they are not one.
rt::LONG column_date(std::string_view year, std::string_view month, std::string_view day) {
  return rt::date_from_ymd(column_int(year), column_int(month), column_int(day));
}

// One call of TakeRecord runs the whole report: it builds the statement, then moves each WQBS row
// into the ACU, CPR and CPT buffers, refreshes EMP when the employee changes, filters the row and
// hands it to RowStep. The layout, the export and the line file all read those shared buffers, so
// a row must be stored completely before anything is printed.
class ACU630R final : public EmployeeRangeDetailReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu630r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU630R"; }
  std::string_view Module() const override { return "ZELK051"; }

 private:
  rt::REAL LOC_DEVENGA = 0, LOC_DEDUCE = 0, LOC_NETO = 0;
  rt::CString<21> LOC_LastEmp;

  int LogoControl() const override { return 22; }

  void BindLocals(rt::Bindings& vars) override {
    EmployeeRangeDetailReport::BindLocals(vars);
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
  }

  rt::data::Status OpenFiles() override {
    // WQBS is opened only after the base class has its files, and a failure there is returned at
    // once.
    if (rt::data::Status st = EmployeeRangeDetailReport::OpenFiles(); !st) return st;
    return Relate_WQBS.Open();
  }

  void CloseFiles() override {
    EmployeeRangeDetailReport::CloseFiles();
    Relate_WQBS.Close();
  }

  void SetUp() override {
    EmployeeRangeDetailReport::SetUp();
    LOC_DEVENGA = LOC_DEDUCE = LOC_NETO = 0;
  }

  // The inner join with CPR drops rows whose period is not in the payroll calendar. The concept's
  // description and type come from subqueries instead, so a row whose concept is missing from CPT
  // still appears, without them.
  void BuildStatement(const std::string& p) {
    // The position of each selected column decides which WQBS field receives it: the first goes to
    // C1, the eighteenth, the concept type, to C18. A column added or moved here needs the same
    // change in StoreColumns.
    statement =
        "SELECT ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.TIPO_NOM,ACU.CLASE_NOM,ACU.HORAS,"
        "ACU.VALOR,(SELECT CPT.DESCRIPCION FROM CPT WHERE CPT.CONCEPTO = ACU.CONCEPTO),CPR.DESCRIPCION,"
        "YEAR(CPR.F_INI),MONTH(CPR.F_INI),DAY(CPR.F_INI),YEAR(CPR.F_FIN),MONTH(CPR.F_FIN),DAY(CPR.F_FIN), "
        "(SELECT CPT.TIPO FROM CPT WHERE CPT.CONCEPTO = ACU.CONCEPTO) FROM ACU INNER JOIN CPR ON "
        "ACU.TIPO_NOM "
        "= CPR.TIPO_NOM AND ACU.CLASE_NOM = CPR.CLASE_NOM AND ACU.ANO = CPR.ANO AND  ACU.MES = CPR.MES AND "
        "ACU.PERIODO = CPR.PERIODO  WHERE  ACU.EMPLEADO  >= " +
        pasko::FNSQLFMT(GLO_E_D.get().view()) + " AND " +
        " ACU.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) + " AND " + concept_and_period_range(p) +
        " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
  }

  void TakeRecord() override { ReportDataLoop(); }

  void ReportDataLoop() {
    // A blank code differs from the first row's employee, which forces the first lookup.
    LOC_LastEmp = " ";
    std::string p;
    // Without a concatenation operator the period condition cannot be built, so the report ends
    // with no rows read.
    if (!concat_operator(p)) return;
    BuildStatement(p);
    if (!RunSql(Access_WQBS, statement, {RefusalText::Table, true, "WDUM ACU", true})) return;
    while (!Stopped() && NextRow(Access_WQBS) == rt::data::Step::Row) {
      if (!ProgressYield(500)) return;
      StoreColumns();
      // The statement sorts by employee, so one lookup serves all the rows of an employee who is
      // found. Case is ignored: "a01" followed by "A01" counts as the same employee.
      if (rt::upper(LOC_LastEmp.clip()) != rt::upper(ACU.EMPLEADO.clip())) {
        // A missing employee leaves the last code blank, so each of its rows looks again.
        Access_EMP.clear();
        EMP.EMPLEADO = ACU.EMPLEADO.view();
        if (!Access_EMP.Fetch(EMP_EMPLLAVE)) Access_EMP.clear();
        LOC_LastEmp = EMP.EMPLEADO.view();
        // Has to follow the fetch, since the salary belongs to the employee now in EMP; the rows
        // that follow reuse it.
        EmployeeSalary();
      }
      // Comes before the tests below, so rows that are then left out pass through it too.
      ShowRow();
      // Rows are checked against the employee's own current payroll, not the chosen one.
      if (GLO_SINNOM.get() == 0 &&
          !(ACU.TIPO_NOM.clip() == EMP.TIPO_NOM.clip() && ACU.CLASE_NOM.clip() == EMP.CLASE_NOM.clip()))
        continue;
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      // A row that could not be printed ends the whole report, not just this employee.
      if (!RowStep()) return;
    }
  }

  // The row of the work file into the buffers the layout, the export and the line read.
  void StoreColumns() {
    ACU.EMPLEADO = rt::clip(WQBS.C1.view());
    ACU.CONCEPTO = rt::clip(WQBS.C2.view());
    ACU.ANO = rt::clip(WQBS.C3.view());
    ACU.MES = rt::clip(WQBS.C4.view());
    ACU.PERIODO = rt::clip(WQBS.C5.view());
    ACU.TIPO_NOM = rt::clip(WQBS.C6.view());
    ACU.CLASE_NOM = rt::clip(WQBS.C7.view());
    // Hours and value arrive as text; an empty or unreadable column counts as 0 and does not stop
    // the run.
    ACU.HORAS = column_number(WQBS.C8.view());
    ACU.VALOR = column_number(WQBS.C9.view());
    CPT.DESCRIPCION = rt::clip(WQBS.C10.view());
    CPR.DESCRIPCION = rt::clip(WQBS.C11.view());
    // The statement splits each date into year, month and day, so reading it does not depend on
    // how the database writes dates as text.
    CPR.F_INI = column_date(WQBS.C12.view(), WQBS.C13.view(), WQBS.C14.view());
    CPR.F_FIN = column_date(WQBS.C15.view(), WQBS.C16.view(), WQBS.C17.view());
    CPT.TIPO = rt::clip(WQBS.C18.view());
    // The statement does not select these two from CPR, but the join makes them equal to those of
    // ACU. The export reads them from CPR and would otherwise show whatever the buffer held
    // before.
    CPR.MES = ACU.MES.view();
    CPR.PERIODO = ACU.PERIODO.view();
  }

  bool RowStep() {
    // Sets the three amounts from the concept type, so it must run before Print, the export and
    // the line, which all use them.
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    // A failed print returns before the export and the line file are touched, so neither receives
    // a row that was not printed.
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    ASC4().record().clear();
    if (WritesLineFile()) {
      // The order of these calls is the order of the fields in the file. The employee code comes
      // from EMP here, so it is blank for an employee who was not found, while the export takes it
      // from ACU.
      Line()
          .text(EMP.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .number("n015", LOC_SALARIO)
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .text(CPR.DESCRIPCION.view())
          .date(CPR.F_INI)
          .date(CPR.F_FIN)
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
    // These fifteen columns pair by position with the values in AddExportRow, so both lists must
    // change together. DESCRIPCION appears twice: first for the concept, then for the period.
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"},    {"NOMBRE", "@S20"},  {"SALARIO", "@n12.2"}, {"CONCEPTO", "@s4"},
        {"DESCRIPCION", "@s60"}, {"ANO", "@s4"},      {"MES", "@s2"},        {"PERIODO", "@s2"},
        {"DESCRIPCION", "@s30"}, {"F_INI", "@d6."},   {"F_FIN", "@d6."},     {"HORAS", "@n-9.2"},
        {"DEVENGA", "@n-11"},    {"DEDUCE", "@n-11"}, {"NETO", "@n-11"}};
    Export().FillExportColumns(columns, "Reporte Empleado Concepto Detallado");
  }

  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .number(LOC_SALARIO)
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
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

// Each run builds a new report object, so no amounts or last employee carry over from an earlier
// run.
const ProcedureRegistration registration{"WEL:ACU630R", [](std::string_view) { ACU630R().Run(); }};

}  // namespace
}  // namespace zelk
