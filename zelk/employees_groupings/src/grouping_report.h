// The common ground of the reports valued under a concept grouping over a payroll-period range
// (WEL:ACU680R, WEL:ACU685R, WEL:ACU685AR): the grouping lines loaded at set-up, the payroll-type
// driver, the selection of the grouping's accumulated rows and the checks every row passes before
// the report values it.
#pragma once

#include <optional>
#include <string>

#include "pasko/pasko.h"
#include "rt/data/fetch_memo.h"
#include "rt/decimal.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {

class GroupingReport : public StandardReport {
 protected:
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;
  GroupingQueue QCADL;
  std::string statement_;  // the run's own statement buffer, never GLO:FILTRADO
  bool lines_loaded_ = false;
  // Every row's concept, read once per run; rows come by concept, and nothing else in the loop
  // sets CPT's buffer, so a row of the same concept as the one before reads nothing.
  rt::data::FetchMemo<vord55::CPT_Record> concepts_;
  rt::REAL last_horas_ = 0;  // ACU:HORAS of the last row valued: a row left out shows nowhere

  // " TNM:TIPO_NOM= " (true) or " TNM:TIPO_NOM = " (false) in the driver's filter.
  virtual bool CompactDriverFilter() const { return false; }
  // Before the concept is read: the detailed report's payroll-period record.
  virtual void RowPeriod() {}
  // Values, prints and writes the current row; false when the run must stop.
  virtual bool TakeRow() {
    ValueRow();
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    if (WritesLineFile()) {
      Line()
          .text(vord55::ACU.CONCEPTO.view())
          .text(vord55::CPT.DESCRIPCION.view())
          .text(vord55::ACU.ANO.view())
          .text(vord55::ACU.MES.view())
          .text(vord55::ACU.PERIODO.view())
          .plain(vord55::ACU.HORAS)
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real())
          .plain(LOC_NETO.to_real());
      AddLine();
    }
    return true;
  }
  virtual void AddExportRow() {}

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
  }

  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:cpt_d", &GLO_CPT_D);
    names.bind("glo:cpt_h", &GLO_CPT_H);
    bind_period_names(names);
    names.bind("GLO:E_D", &vord55::GLO_E_D);
    names.bind("GLO:E_H", &vord55::GLO_E_H);
    names.bind("glo:agrup_cpt_d", &GLO_AGRUP_CPT_D);
  }

  rt::data::Status OpenFiles() override {
    vord55::Relate_ACU.SetOpenRelated();
    if (rt::data::Status st = vord55::Relate_ACU.Open(); !st) return st;
    if (rt::data::Status st = vord55::Relate_TNM.Open(); !st) return st;
    for (rt::data::FileManager* f : {&vord55::Access_CPR, &vord55::Access_EMP, &vord55::Access_NOM,
                                     &vord55::Access_CPT, &vord55::Access_CAD})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override {
    vord55::Relate_ACU.Close();
    vord55::Relate_TNM.Close();
  }

  // The grouping's lines. When they cannot be read the stop box tells so; going on, the report
  // reads no rows rather than print them all valued 0.
  void SetUp() override {
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    LOC_NETO = 0;
    last_horas_ = 0;
    rt::data::Status st = LoadGroupingLines(QCADL, GLO_AGRUP_CPT_D.get().view(), statement_);
    lines_loaded_ = st.ok();
    if (!lines_loaded_) rt::ui::stop_box(std::to_string(st.code) + " " + st.driver_text);
  }

  ReportDriver Driver() override { return PayrollTypeDriver(false); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    return PayrollTypeDriverFilter(CompactDriverFilter(), filter, order);
  }

  // "Desde <first day of the first period> Hasta <last day of the last period>" of the chosen
  // payroll ("d6."; a period missing from the calendar shows no date).
  static std::string PeriodDatesText() {
    using namespace vord55;
    auto day = [](std::string_view ano, std::string_view mes, std::string_view prd, bool last) {
      Access_CPR.clear();
      CPR.TIPO_NOM = GLO_TIPO_NOM.get().view();
      CPR.CLASE_NOM = GLO_CLASE_NOM.get().view();
      CPR.ANO = ano;
      CPR.MES = mes;
      CPR.PERIODO = prd;
      if (!Access_CPR.Fetch(CPR_CPRLLAVE)) Access_CPR.clear();
      return last ? CPR.F_FIN : CPR.F_INI;
    };
    const rt::LONG first = day(GLO_ANO_D.get().view(), GLO_MES_D.get().view(), GLO_PRD_D.get().view(), false);
    const rt::LONG last = day(GLO_ANO_H.get().view(), GLO_MES_H.get().view(), GLO_PRD_H.get().view(), true);
    return "Desde " + rt::format_picture("d6.", first) + " Hasta " + rt::format_picture("d6.", last);
  }

  static std::string RowPeriodText() {
    return vord55::ACU.ANO.str() + vord55::ACU.MES.str() + vord55::ACU.PERIODO.str();
  }
  static std::string FirstPeriodText() {
    return GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
  }
  static std::string LastPeriodText() {
    return GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
  }

  // The rows of the grouping's concepts in the period range, in the order concept, year, month,
  // period, employee; with GLO:SINNOM 1 of every payroll type and class.
  std::string SelectionStatement(const std::string& p) const {
    using pasko::FNSQLFMT;
    std::string s = " SELECT * FROM ACU  WHERE ";
    if (GLO_SINNOM.get() != 1)
      s += " ACU.TIPO_NOM   = " + FNSQLFMT(vord55::GLO_TIPO_NOM.get().view()) + " AND " +
           " ACU.CLASE_NOM  = " + FNSQLFMT(vord55::GLO_CLASE_NOM.get().view()) + " AND ";
    s += " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO >= " + FNSQLFMT(FirstPeriodText()) + " AND " +
         " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO <= " + FNSQLFMT(LastPeriodText()) + " AND " +
         " ACU.CONCEPTO  IN (SELECT CAD.CONCEPTO FROM CAD WHERE CAD.AGRUPACION = " +
         FNSQLFMT(GLO_AGRUP_CPT_D.get().view()) + ")" +
         " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO";
    return s;
  }

  // Every selected row in order: a row after the last period, a row whose concept is missing
  // from CPT and a row the user may not see are left out and the loop goes on.
  void ReportDataLoop() {
    using namespace vord55;
    if (!lines_loaded_) return;
    std::string p;
    if (!concat_operator(p)) return;
    statement_ = SelectionStatement(p);
    if (!RunSql(Access_ACU, statement_, {RefusalText::Table, true, "ACU", true})) return;
    const std::string last = LastPeriodText();
    concepts_.ForgetRow();
    while (!Stopped() && NextRow(Access_ACU) == rt::data::Step::Row) {
      if (!ProgressYield(200)) return;
      if (RowPeriodText() > last) continue;
      RowPeriod();
      if (!concepts_.FetchForRow(Access_CPT, CPT_CPTLLAVE, ACU.CONCEPTO.str(),
                                 [] { CPT.CONCEPTO = ACU.CONCEPTO.view(); }))
        continue;
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 1)) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().clip());
      if (!TakeRow()) return;
    }
  }

  // The current row under the grouping: earning or deduction, and the net.
  void ValueRow() {
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    const GroupingValue v =
        ApplyGroupingRule(QCADL, vord55::ACU.CONCEPTO.view(), vord55::ACU.VALOR, vord55::CPT.TIPO.view());
    LOC_DEVENGA = v.devenga;
    LOC_DEDUCE = v.deduce;
    LOC_NETO = rt::Decimal<11, 2>(LOC_DEVENGA - LOC_DEDUCE);
    last_horas_ = vord55::ACU.HORAS;
  }

  // The closing LineFile line of the detailed and the summary report: the last valued row's
  // hours and money.
  void ClosingLine() {
    if (!WritesLineFile()) return;
    Line()
        .number("n015.2", last_horas_)
        .number("n015", LOC_DEVENGA)
        .number("n015", LOC_DEDUCE)
        .number("n015", LOC_NETO);
    AddLine();
  }

  void TakeRecord() override {
    ReportDataLoop();
    ClosingLine();
  }
};

}  // namespace zelk
