// WEL:RPTO_SALPRO, "Detalles del Salario Promedio": per employee of the range, every accumulated
// value of the grouping's concepts in the payroll periods of his payroll that overlap his dates,
// weighted by the grouping's percentage and sign: the detail behind the average that O_SALPRO
// computes by the same rules.
#include <algorithm>
#include <string>

#include "pasko/pasko.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "salpro_report.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// SetUp loads the grouping, then the driver brings the employees one by one to TakeRecord. That
// finds the first and last period that count, reads the employee's ACU rows between them and
// passes each to RowStep, which prints and exports those whose concept is in the grouping. An
// employee without a counted period gets no lines.
class RptoSalpro final : public SalproReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:RptO_salpro"; }
  std::string_view ProcedureName() const override { return "WEL:RPTO_SALPRO"; }
  std::string_view Module() const override { return "ZELK057"; }

 private:
  // These fields are bound by name for the report's layout, so RowStep has to set them before it
  // calls Print.
  rt::REAL LOC_HORAS = 0, LOC_VALOR = 0;
  rt::CString<21> LOC_STRING1, LOC_STRING2;
  rt::CString<2> QCADL_SIGNO;
  rt::REAL QCADL_PORCENT = 0;
  std::string periods_, rows_;  // the statements of the current employee

  int LogoControl() const override { return 10; }

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:HORAS", LOC_HORAS);
    vars.bind_value("LOC:VALOR", LOC_VALOR);
    vars.bind_value("LOC:STRING1", LOC_STRING1);
    vars.bind_value("LOC:STRING2", LOC_STRING2);
    vars.bind_value("QCADL:SIGNO", QCADL_SIGNO);
    vars.bind_value("QCADL:PORCENT", QCADL_PORCENT);
  }

  void BindFilterNames(rt::Bindings& names) override {
    names.bind("GLO:E_D", &GLO_E_D);
    names.bind("GLO:E_H", &GLO_E_H);
  }

  rt::data::Status OpenFiles() override {
    Relate_ACU.SetOpenRelated();
    // The first file that fails to open ends the opening, and its status is returned.
    if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_NOM, &Access_CAD, &Access_CPR, &Access_CPT})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }

  void CloseFiles() override { Relate_ACU.Close(); }

  // The column headings by the kind of figures, and the grouping's lines.
  void SetUp() override {
    const std::string kind = rt::upper(GLO_TIPODATO.get().clip());
    // "HORAS" heads the first column, "VALOR" the second and "AMBAS" both, in upper or lower case;
    // another value leaves both headings blank. RowStep makes the same choice for the figures, so
    // the two must change together.
    LOC_STRING1 = kind == "HORAS" || kind == "AMBAS" ? "Horas" : "";
    LOC_STRING2 = kind == "VALOR" || kind == "AMBAS" ? "Valor" : "";
    LOC_HORAS = LOC_VALOR = 0;
    if (rt::data::Status st = LoadQCADL(); !st)
      rt::ui::stop_box(refusal_text(st, {}, {RefusalText::Number, false, {}}));
  }

  // Every employee of the range, whatever his state, in code order.
  ReportDriver Driver() override {
    ReportDriver d;
    d.primary = &Access_EMP;
    d.relation = &Relate_EMP;
    return d;
  }

  bool BuildFilter(std::string& filter, std::string& order) override {
    // Both ends are included: the same code in GLO:E_D and GLO:E_H selects a single employee.
    filter = "EMP:EMPLEADO  >= " + pasko::FNSQLFMT(GLO_E_D.get().view()) + " AND " + "EMP:EMPLEADO <= " +
             pasko::FNSQLFMT(GLO_E_H.get().view());
    order = "EMP:EMPLEADO";
    return true;
  }

  void TakeRecord() override {
    SetEmployeeName();
    rt::LONG start = GLO_F_D.get();
    // With GLO:FANTG at 1 the later date wins: a start of 1 January and an F_ANTIGUEDAD of 15
    // March count from 15 March, while an earlier F_ANTIGUEDAD changes nothing.
    if (GLO_FANTG.get() == 1 && EMP.F_ANTIGUEDAD > start) start = EMP.F_ANTIGUEDAD;
    const rt::LONG end = GLO_F_H.get();
    std::string from, to;
    // Returning here ends this employee only; the driver goes on with the next one.
    if (!CountedPeriods(start, end, from, to)) return;
    std::string p;
    if (!concat_operator(p)) return;
    // The operator in p joins year, month and period into one text, which is compared with from
    // and to. Those keys must therefore be built in the same order, and the comparison is one of
    // text, not of numbers. Just the two ends of the range go into the statement.
    rows_ = " SELECT *  FROM ACU  WHERE  ACU.EMPLEADO = " + pasko::FNSQLFMT(EMP.EMPLEADO.view()) + " AND " +
            " ACU.ANO " + rt::clip(p) + " ACU.MES " + rt::clip(p) + " ACU.PERIODO >=  " + pasko::FNSQLFMT(from) +
            " AND " + " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO <= " + pasko::FNSQLFMT(to) +
            " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO";
    if (!RunSql(Access_ACU, rows_, {RefusalText::Number, false, {}})) return;
    // Stopped is asked before each read, so a cancelled run ends between two rows.
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row)
      if (!RowStep()) return;
  }

  // The first and last period of the employee's payroll that count for his dates; false when none.
  bool CountedPeriods(rt::LONG start, rt::LONG end, std::string& from, std::string& to) {
    // Periods with a blank ESTADO are left out. The order by year, month and period is what the
    // loop below relies on, both to stop early and to take the first and last match as the ends.
    periods_ = "SELECT * FROM CPR  WHERE  CPR.TIPO_NOM  = " + pasko::FNSQLFMT(EMP.TIPO_NOM.view()) +
               " AND CPR.CLASE_NOM = " + pasko::FNSQLFMT(EMP.CLASE_NOM.view()) + " AND CPR.ESTADO <> " +
               pasko::FNSQLFMT(" ") + " ORDER BY CPR.ANO,CPR.MES,CPR.PERIODO";
    if (!RunSql(Access_CPR, periods_, {RefusalText::Number, false, {}})) return false;
    while (Access_CPR.next() == rt::data::Step::Row) {
      // Once a period lies past the end date the later ones are not read.
      if (pasko::SalproPeriodsEnd(CPR.F_INI, end)) break;
      if (!pasko::SalproPeriodCounts(CPR.F_INI, CPR.F_FIN, start, end)) continue;
      // Overwritten by each counted period, while from keeps the first: three counted periods give
      // the first and the third, a single one gives the same key twice. The caller must pass from
      // empty, since it also tells whether there was a match.
      to = pasko::SalproPeriodKey(CPR.ANO.view(), CPR.MES.view(), CPR.PERIODO.view());
      if (from.empty()) from = to;
    }
    return !from.empty();
  }

  bool RowStep() {
    // Zeroed for each row, so that a figure the chosen kind leaves out prints as 0 and not as the
    // previous row's value.
    LOC_HORAS = LOC_VALOR = 0;
    const GroupingLine* line = QCADL.find(ACU.CONCEPTO.view());
    // A concept outside the grouping is skipped; true tells TakeRecord to go on with the next row.
    if (!line) return true;
    QCADL_SIGNO = line->SIGNO.view();
    QCADL_PORCENT = line->PORCENT;
    const rt::REAL valor = pasko::SalproWeighted(ACU.VALOR, line->PORCENT, line->SIGNO.view());
    const rt::REAL horas = pasko::SalproWeighted(ACU.HORAS, line->PORCENT, line->SIGNO.view());
    // Comes before Print, because the export row and the line file below take the description from
    // the CPT buffer.
    ReadConcept();
    const std::string kind = rt::upper(GLO_TIPODATO.get().clip());
    if (kind == "HORAS" || kind == "AMBAS") LOC_HORAS = horas;
    if (kind == "VALOR" || kind == "AMBAS") LOC_VALOR = valor;
    // A line that could not be printed is not exported either, and false ends the employee's loop.
    if (!Print("?DETAIL1")) return false;
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(ACU.ANO.view())
                              .text(ACU.MES.view())
                              .text(ACU.PERIODO.view())
                              .number(LOC_HORAS)
                              .number(LOC_VALOR));
    if (WritesLineFile()) {
      // Carries three values more than the export row: the F_ANTIGUEDAD date, and the sign and
      // percentage applied to the figures.
      Line()
          .text(ACU.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .date(EMP.F_ANTIGUEDAD)
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .number("n015.2", LOC_HORAS)
          .number("n015.2", LOC_VALOR)
          .text(QCADL_SIGNO.view())
          .number("n015.2", QCADL_PORCENT);
      AddLine();
    }
    return true;
  }

  void FillExportColumns() override {
    // Nine columns, matched by position with the values that RowStep adds.
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"}, {"apenmb", "@S20"}, {"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s60"}, {"ANO", "@s4"},
        {"MES", "@s2"},       {"PERIODO", "@s2"}, {"horas", "@n10.2"}, {"valor", "@n14.2"}};
    Export().FillExportColumns(columns, kSalproExportTitle);
  }
};

const ProcedureRegistration registration{"WEL:RPTO_SALPRO", [](std::string_view) { RptoSalpro().Run(); }};

}  // namespace
}  // namespace zelk
