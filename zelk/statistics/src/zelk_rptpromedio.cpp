// ZELK:RPTPROMEDIO, "Promedios por Empleado": for every employee of the window's selection, the
// accumulated values of a concept grouping over his own dates divided by the accumulated hours of
// a second grouping (method A) or by a fixed denominator (method B), as a daily and a monthly
// average, grouped by the classification the user chose. An employee that cannot be averaged is
// a line of the run log.
#include <algorithm>
#include <cmath>
#include <string>

#include "logged_report.h"
#include "pasko/pasko.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "vord55/vord55.h"
#include "zelk/average_salary.h"
#include "zelk/classification_filter.h"
#include "zelk/globals.h"
#include "zelk/group_texts.h"
#include "zelk/procedures.h"
#include "zelk/run_log.h"

namespace zelk {
namespace {

using namespace vord55;

// Whole hours and denominators are cut toward zero.
rt::LONG whole(double v) {
  // For example 7.9 gives 7 and 0.6 gives 0, which DivideByHours then treats as no hours.
  return static_cast<rt::LONG>(std::trunc(v));
}

// Makes one pass over the selected employees: the dates are narrowed to the employee's own, value
// and hours are read for them, one of two divisions gives the daily average, and the line is
// printed at once. The LOC_ fields hold the figures of the current employee and are shared by
// these steps, so their order matters.
class RptPromedio final : public LoggedClassifiedReport {
 public:
  std::string_view ProcedureKey() const override { return "Zelk:RptPromedio"; }
  std::string_view ProcedureName() const override { return "ZELK:RPTPROMEDIO"; }
  std::string_view Module() const override { return "ZELK099"; }

 private:
  rt::LONG LOC_F_I = 0, LOC_F_F = 0, LOC_HORASFIN = 0;
  rt::REAL LOC_VALOR = 0, LOC_HORAS = 0, LOC_DIAS = 0, LOC_SAL_PRO = 0, LOC_PROMEDIOMES = 0;
  bool trace_ = false;
  rt::REAL denomina_ = 0;  // the divisor of the employee, as the trace lines show it
  std::string payroll_;    // type and class of the payroll row last fetched
  // Tells "nothing fetched yet" from a payroll whose type and class are both blank.
  bool payroll_read_ = false;
  long count_ = 0;
  std::string statement_;

  void BindLocals(rt::Bindings& vars) override {
    LoggedClassifiedReport::BindLocals(vars);
    vars.bind_value("LOC:F_I", LOC_F_I);
    vars.bind_value("LOC:F_F", LOC_F_F);
    vars.bind_value("LOC:VALOR", LOC_VALOR);
    vars.bind_value("LOC:HORAS", LOC_HORAS);
    vars.bind_value("LOC:DIAS", LOC_DIAS);
    vars.bind_value("LOC:HORASFIN", LOC_HORASFIN);
    vars.bind_value("LOC:SAL_PRO", LOC_SAL_PRO);
    vars.bind_value("LOC:PROMEDIOMES", LOC_PROMEDIOMES);
  }

  rt::data::Status OpenFiles() override { return OpenLoggedFiles({&Access_CAD}); }

  void SetUp() override {
    BeginClassifiedRun();
    const std::string flag =
        pasko::LEERVSV("Zelk:DebugRptPromedio", 0, "Ver informe Zelk:RptPromedio ", "Numerica", "0");
    // A blank or non-numeric setting counts as 0 and leaves the trace off; any whole number other
    // than 0 turns it on.
    trace_ = whole(rt::parse_number(rt::clip(flag)).value_or(0)) != 0;
  }

  void Trace(const std::string& line) {
    if (trace_) AppendRunLog(line);
  }
  static std::string Employee() { return EMP.EMPLEADO.clip(); }
  static std::string Name() { return EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip(); }
  static std::string Incident() { return " Empleado " + Employee() + " " + Name(); }

  // ReportDataLoop.
  void TakeRecord() override {
    Trace("El Informe Zelk:RptPromedio");
    statement_ = " SELECT * FROM EMP  WHERE " + ColumnsInDotForm(GLO_FILTRADO.get().clip()) + " ORDER BY " +
                 ColumnsInDotForm(GLO_ORDEN.get().clip());
    Trace("FILTRO EMP " + statement_);
    if (!RunSql(Access_EMP, statement_, {RefusalText::TableStatement, true, "EMP"})) return;
    while (!Stopped() && Access_EMP.next() == rt::data::Step::Row) {
      if (!ProgressYield(100)) return;
      ++count_;
      // The number of selected employees is not counted beforehand, so the bar takes 1000 as full:
      // 250 employees show 25, and from 1000 on it stays at 100.
      GLO_TREG = static_cast<rt::LONG>(std::min<long>(count_ * 100 / 1000, 100));
      GLO_APENMB = Name();
      ShowProgress(GLO_APENMB.get().view());
      ShowFollowedProgress();
      Trace(" EMPLEADO " + Employee() + " NOMBRE " + GLO_APENMB.get().clip() + " EMP:ESTADO " +
            EMP.ESTADO.str() + " Glo:CalRet " + std::to_string(GLO_CALRET.get()) + " ANTIGUEDAD " +
            RunLogDate(EMP.F_ANTIGUEDAD) + " EMP:F_RETIRO " + RunLogDate(EMP.F_RETIRO));
      // With GLO_CALRET at 0 only employees with a blank state are averaged. The retirement date
      // in ComputeEmployeeAverage therefore matters only when it is not 0.
      if (GLO_CALRET.get() == 0 && !EMP.ESTADO.clip().empty()) continue;
      // Has to precede the computation, which takes the calendar from the NOM buffer.
      ReadPayroll();
      if (!ComputeEmployeeAverage()) return;
    }
  }

  // The employee's payroll, read again only when it changes; a missing one is a cleared buffer.
  void ReadPayroll() {
    // The line break keeps the two parts apart, so that "A" with "BC" and "AB" with "C" do not
    // give the same key.
    const std::string key = EMP.TIPO_NOM.str() + "\n" + EMP.CLASE_NOM.str();
    if (payroll_read_ && key == payroll_) return;
    payroll_read_ = true;
    // Stored before the fetch, so a missing payroll is not looked up again for the next employee
    // with the same key.
    payroll_ = key;
    Access_NOM.clear();
    NOM.TIPO_NOM = EMP.TIPO_NOM.view();
    NOM.CLASE_NOM = EMP.CLASE_NOM.view();
    if (!Access_NOM.TryFetch(NOM_NOMLLAVE)) Access_NOM.clear();
  }

  // One employee's figures and his line; false when the report cannot go on printing.
  bool ComputeEmployeeAverage() {
    const std::string emp = Employee();
    const std::string agrupa = GLO_AGRUPA.get().str(), agrupa_hr = GLO_AGRUPA_HR.get().str();
    const std::string calendario = NOM.CALENDARIO.str();
    LOC_SAL_PRO = 0;
    // The period is the window's range cut to the time of employment. For a range from 1 January
    // to 31 December, seniority from 15 March and retirement on 30 September, it runs from 15
    // March to 30 September.
    LOC_F_I = std::max(GLO_F_D.get(), EMP.F_ANTIGUEDAD);
    LOC_F_F = GLO_F_H.get();
    if (EMP.ESTADO.clip() == "R" && EMP.F_RETIRO < GLO_F_H.get()) LOC_F_F = EMP.F_RETIRO;
    Trace(" EMPLEADO " + emp + " NOMBRE " + GLO_APENMB.get().clip() + " LOC:F_I " + RunLogDate(LOC_F_I) +
          " LOC:F_F " + RunLogDate(LOC_F_F) + " ANTIGUEDAD " + RunLogDate(EMP.F_ANTIGUEDAD) +
          " EMP:F_RETIRO " + RunLogDate(EMP.F_RETIRO));
    // Happens when, for instance, the employee retired before the range began. Equal dates pass as
    // a valid period.
    if (LOC_F_F < LOC_F_I) {
      AppendRunLog(Incident() + " Revise Fechas, antiguedad y Retiro del Empleado, F_I " +
                   RunLogDate(LOC_F_I) + " F_F " + RunLogDate(LOC_F_F) + " ANTIGUEDAD " +
                   RunLogDate(EMP.F_ANTIGUEDAD) + " EMP:F_RETIRO " + RunLogDate(EMP.F_RETIRO));
      return true;
    }
    Trace(" EMPLEADO " + emp + " LOC:F_I " + RunLogDate(LOC_F_I) + " LOC:F_F " + RunLogDate(LOC_F_F));
    // The same function reads both figures over the same dates; the last argument is 0 for the
    // value and 1 for the hours.
    LOC_VALOR = pasko::O_SALPRO(agrupa, EMP.EMPLEADO.view(), EMP.TIPO_NOM.view(), EMP.CLASE_NOM.view(),
                                LOC_F_I, LOC_F_F, 0);
    if (!rt::clip(agrupa_hr).empty())
      LOC_HORAS = pasko::O_SALPRO(agrupa_hr, EMP.EMPLEADO.view(), EMP.TIPO_NOM.view(), EMP.CLASE_NOM.view(),
                                  LOC_F_I, LOC_F_F, 1);
    Trace(" EMPLEADO " + emp + " LOC:VALOR " + RunLogNumber(LOC_VALOR) + " Glo:Agrupa " + agrupa +
          " LOC:HORAS " + RunLogNumber(LOC_HORAS) + " Glo:Agrupa_HR " + agrupa_hr);
    // A negative sum is treated like a missing one: it gets a log line and no printed line.
    if (LOC_VALOR <= 0) {
      AppendRunLog(Incident() + " sin acumulado Para agrupacion de valor " + agrupa);
      return true;
    }
    // Must be known before either division, since both fall back on the days. The calendar flag is
    // set for "C" or "c"; a missing payroll has a cleared buffer and so does not set it.
    LOC_DIAS = static_cast<rt::REAL>(AverageDays(LOC_F_I, LOC_F_F, rt::upper(rt::clip(calendario)) == "C"));
    Trace(" EMPLEADO " + emp + " LOC:DIAS " + RunLogNumber(LOC_DIAS) + " NOM:CALENDARIO " + calendario +
          " LOC:F_F " + RunLogDate(LOC_F_F) + " LOC:F_I " + RunLogDate(LOC_F_I) + " Glo:Denomina " +
          RunLogNumber(GLO_DENOMINA.get()));
    // The hours grouping alone decides the method: blank means the fixed denominator, anything
    // else the accumulated hours.
    if (rt::clip(agrupa_hr).empty())
      DivideByDenominator(emp, calendario);
    else
      DivideByHours(emp, agrupa_hr, calendario);
    Trace(" EMPLEADO " + emp + " LOC:VALOR " + RunLogNumber(LOC_VALOR) + " LOC:HORAS " +
          RunLogNumber(LOC_HORAS) + " LOC:HORASFIN " + std::to_string(LOC_HORASFIN) + " Glo:Denomina " +
          RunLogNumber(denomina_) + " NOM:CALENDARIO " + calendario);
    // A month is taken as 30 days in both methods. This figure goes neither into the export row
    // nor into the line file.
    LOC_PROMEDIOMES = LOC_SAL_PRO * 30;
    return PrintEmployee();
  }

  // Method B. An employee without a denominator is divided by his own days; the window's
  // denominator stays as it is, so no later employee or run takes his days.
  void DivideByDenominator(const std::string& emp, const std::string& calendario) {
    rt::REAL divisor = GLO_DENOMINA.get();
    if (divisor <= 0) {
      AppendRunLog(Incident() + " sin DENOMINADOR ");
      divisor = LOC_DIAS;
      Trace(" EMPLEADO " + emp + " LOC:VALOR " + RunLogNumber(LOC_VALOR) + " LOC:HORAS " +
            RunLogNumber(LOC_HORAS) + " LOC:F_F " + RunLogDate(LOC_F_F) + " LOC:F_I " + RunLogDate(LOC_F_I) +
            " Glo:Denomina " + RunLogNumber(divisor) + " NOM:CALENDARIO " + calendario);
    }
    Trace(" EMPLEADO " + emp + " LOC:DIAS " + RunLogNumber(LOC_DIAS) + " LOC:F_I " + RunLogDate(LOC_F_I) +
          " LOC:F_F " + RunLogDate(LOC_F_F) + " NOM:CALENDARIO " + calendario + " GLO:DENOMINA " +
          RunLogNumber(divisor));
    // A value of 3,600,000 over a denominator of 360 gives 10,000 a day, and so 300,000 a month.
    LOC_SAL_PRO = LOC_VALOR / divisor;
    // Only the figure shown is cut to a whole number. With a divisor of 30.5 the division uses
    // 30.5 and the line shows 30.
    LOC_HORASFIN = whole(divisor);
    denomina_ = divisor;
    Trace(Divided(emp, divisor));
  }

  // Method A. Hours that make no whole hour count as none: the days times eight.
  void DivideByHours(const std::string& emp, const std::string& agrupa_hr, const std::string& calendario) {
    if (whole(LOC_HORAS) <= 0) {
      // With 30 days the divisor becomes 240 hours. The employee is still printed, and the log
      // line tells that his hours were derived.
      LOC_HORASFIN = whole(LOC_DIAS * 8);
      AppendRunLog(Incident() + " sin HORAS Para agrupacion " + agrupa_hr);
    } else {
      LOC_HORASFIN = whole(LOC_HORAS);
    }
    Trace(" EMPLEADO " + emp + " LOC:DIAS " + RunLogNumber(LOC_DIAS) + " LOC:F_I " + RunLogDate(LOC_F_I) +
          " LOC:F_F " + RunLogDate(LOC_F_F) + " NOM:CALENDARIO " + calendario + " GLO:DENOMINA " +
          RunLogNumber(GLO_DENOMINA.get()) + " LOC:HORASFIN " + std::to_string(LOC_HORASFIN));
    // Value per hour times an eight-hour day: 2,400,000 over 240 hours is 10,000 an hour, so
    // 80,000 a day. Unlike method B, the divisor here is already cut to whole hours.
    LOC_SAL_PRO = LOC_VALOR / static_cast<rt::REAL>(LOC_HORASFIN) * 8;
    // The window shows the last divisor after the run.
    GLO_DENOMINA = static_cast<rt::REAL>(LOC_HORASFIN);
    denomina_ = GLO_DENOMINA.get();
    Trace(Divided(emp, denomina_));
  }

  // Builds the trace line of the result for both methods; it reads the fields, so it is called
  // after LOC_SAL_PRO and LOC_HORASFIN are set.
  std::string Divided(const std::string& emp, rt::REAL denomina) const {
    return " EMPLEADO " + emp + " LOC:DIAS " + RunLogNumber(LOC_DIAS) + " LOC:HORASFIN " +
           std::to_string(LOC_HORASFIN) + " Glo:Denomina " + RunLogNumber(denomina) + " LOC:VALOR " +
           RunLogNumber(LOC_VALOR) + " LOC:SAL_PRO " + RunLogNumber(LOC_SAL_PRO);
  }

  bool PrintEmployee() {
    // This call and the next take no arguments and come before Print, so that whatever they
    // prepare from the current employee is ready for the line.
    ZELK_DISRMPTO();
    TakeCompanyLogo();
    // A failed print leaves before the export and the line file are written, and its false ends
    // the employee loop.
    if (!Print("?DETAIL1")) return false;
    Export().AddExportRow(ExportQueues::Row()
                              .text(GLO_DESCPMTO.get().view())
                              .text(EMP.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .number(static_cast<double>(LOC_HORASFIN))
                              .number(LOC_VALOR)
                              .number(LOC_SAL_PRO)
                              .number(LOC_DIAS));
    // The line file is optional and holds the same figures as the export row in the same order,
    // but without the group text in front.
    if (WritesLineFile()) {
      Line()
          .text(EMP.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .number("n015", static_cast<double>(LOC_HORASFIN))
          .number("n015.2", LOC_VALOR)
          .number("n015.2", LOC_SAL_PRO)
          .number("n015", LOC_DIAS);
      AddLine();
    }
    return true;
  }

  // The seven headings must keep the order in which PrintEmployee adds the values. "Total Horas"
  // receives LOC_HORASFIN, which in method B is the denominator.
  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"Rompimiento", "@S20"},  {"Empleado", "@s20"},      {"Apellido  Nombre", "@S20"},
        {"Total Horas", "@n-14"}, {"Total Valor", "@n14.2"}, {"Promedio", "@n10.2"},
        {"Dias", "@n8"}};
    Export().FillExportColumns(columns, "Detalles del Salario Promedio");
  }
};

// The report object lives for one call, so the remembered payroll and the employee count do not
// carry over to the next run.
const ProcedureRegistration registration{"ZELK:RPTPROMEDIO", [](std::string_view) { RptPromedio().Run(); }};

}  // namespace
}  // namespace zelk
