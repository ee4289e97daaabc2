// ZELK:RPTACUMENSUAL, "Estadistico Mensual por Estructura": the accumulated values of the
// selected employees in the chosen months, added by ZELK:DISRMPTOACUMES into the month columns of
// their classification value, concept and employee, then one line per value, per concept within
// it and per employee within the concept, each with its thirteen months and their total.
#include <algorithm>
#include <optional>
#include <string>

#include "logged_report.h"
#include "pasko/pasko.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/classification_filter.h"
#include "zelk/globals.h"
#include "zelk/monthly_statistics.h"
#include "zelk/procedures.h"
#include "zelk/report_summary.h"
#include "zelk/run_log.h"

namespace zelk {
namespace {

using namespace vord55;

// The printed line.
struct VLOC_t {
  // One layout serves three kinds of line: CAMPO takes the classification value, the concept code
  // or the employee, and DESCRIP the text that goes with it.
  rt::String<255> CAMPO;
  rt::String<255> DESCRIP;
  // Thirteen months at indexes 0 to 12, then the total at index 13.
  MonthValues GRVAL{};
};

// TakeRecord does the whole report in one call: it first adds up everything into the queues QRT,
// QRC and QRCP, then prints from them. Printing cannot start earlier, because the value and
// concept lines carry totals that stand above their employees.
class RptAcuMensual final : public LoggedClassifiedReport {
 public:
  std::string_view ProcedureKey() const override { return "Zelk:RptAcuMensual"; }
  std::string_view ProcedureName() const override { return "ZELK:RPTACUMENSUAL"; }
  std::string_view Module() const override { return "ZELK098"; }

 private:
  VLOC_t VLOC;
  // Empty until SetUp; Tracing() tests for that, so a trace line written earlier is dropped.
  std::optional<MonthlyRunTrace> trace_;
  long read_ = 0, total_ = 0;  // employees read, and the number of EMP's records
  int percent_ = 0;
  std::string employees_, rows_;  // the statements

  void BindLocals(rt::Bindings& vars) override {
    LoggedClassifiedReport::BindLocals(vars);
    vars.bind_value("VLOC:CAMPO", VLOC.CAMPO);
    vars.bind_value("VLOC:DESCRIP", VLOC.DESCRIP);
    // The names count from 1 and the array from 0: n = 13 binds VAL13 to GRVAL[12], and n = 14
    // binds TOTAL to GRVAL[13].
    for (int n = 1; n <= 14; ++n)
      vars.bind_value(n < 14 ? "VLOC:GRVAL:VAL" + std::to_string(n) : std::string("VLOC:GRVAL:TOTAL"),
                      VLOC.GRVAL[static_cast<std::size_t>(n - 1)]);
    for (std::size_t i = 1; i <= 14; ++i)
      vars.bind_value("QPER:MES_" + std::to_string(i), month_headings_[i - 1]);
  }

  // A number of months the columns cannot hold is refused before anything is opened.
  rt::data::Status OpenFiles() override {
    const long months = GLO_NROMESES.get();
    // The message below spells out 13 as text, so it has to be changed together with
    // kMonthColumns.
    if (months < 1 || months > kMonthColumns) {
      rt::ui::message(
          rt::ui::MessageBox{"El numero de meses debe estar entre 1 y 13; no se genera el informe.",
                             "Por favor cambiar", rt::ui::Icon::Exclamation, rt::ui::ButtonOk});
      return rt::data::Status::error(rt::data::kInvalidStatement,
                                     "numero de meses " + std::to_string(months));
    }
    return OpenLoggedFiles({&Access_DTRV, &Access_WDUM, &Access_WQBS, &Access_EMR, &Access_CTB});
  }

  // The run's classification and trace level, and the month columns with their headings.
  void SetUp() override {
    BeginClassifiedRun();
    // Must come before FillMonthColumns, which is passed Tracing(): without the trace object that
    // is false whatever the level.
    trace_.emplace();
    FillMonthColumns(GLO_ANOINI.get().view(), GLO_MESINI.get().view(), GLO_NROMESES.get(), Tracing());
    for (std::size_t i = 1; i <= 14; ++i) month_headings_[i - 1] = QPER.get(i).MES.view();
  }

  // The queues are global, so they are freed first to keep out entries of an earlier run, and
  // again at the end to release them. When collecting fails or is stopped nothing is printed, so
  // partial sums never reach the paper.
  void TakeRecord() override {
    QRT.free();
    QRC.free();
    QRCP.free();
    if (CollectMonthlyValues()) PrintMonthlyStatistics();
    QRT.free();
    QRC.free();
    QRCP.free();
  }

  bool Tracing() const { return trace_ && trace_->level() != 0; }
  void Trace(const std::string& line) {
    if (Tracing()) AppendRunLog(rt::clip(line));
  }

  // Reads the selected employees and, for each visible one, the accumulated rows of the period.
  // False means a refused statement or a stop by the user.
  bool CollectMonthlyValues() {
    ShowProgress(" Prepara Archivos un Momento.........");
    const std::string condition = ColumnsInDotForm(GLO_FILTRADO.get().clip());
    Trace(" FILTRADO " + GLO_FILTRADO.get().clip());
    total_ = Access_EMP.records();
    employees_ = " SELECT * FROM EMP  WHERE " + condition + " ORDER BY " + GLO_ORDEN.get().clip();
    Trace(" FILTRO DEL EMP " + employees_);
    if (!RunSql(Access_EMP, employees_, {RefusalText::TableStatement, true, "EMP"})) return false;
    std::string p;
    // The SQL text that joins year and month into one value; it is fetched once here and used in
    // the ACU statement of each employee.
    if (!concat_operator(p)) return false;
    while (!Stopped() && Access_EMP.next() == rt::data::Step::Row) {
      ++read_;
      if (!ProgressYield(100)) return false;
      // An employee the user may not see is left out; the others still count.
      if (!row_visible(EMP.EMPLEADO.view(), {}, 1)) continue;
      GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      ShowProgress(GLO_APENMB.get().view());
      // The share of all EMP records, not of the selected ones: 50 read out of 200 show 25. An
      // empty count gives 100 instead of a division by zero.
      percent_ = total_ > 0 ? static_cast<int>(read_ * 100 / total_) : 100;
      ShowPercent(percent_, std::to_string(percent_) + " % Avance");
      std::string ano = GLO_ANOINI.get().str(), mes = GLO_MESINI.get().str();
      // With this switch on, an employee starts at the later of the initial date and his seniority
      // date. For an initial date in January 2023 and seniority from March 2023 the first month is
      // "2023" + "03". The leading zero matters because year and month are compared joined: 202303
      // sorts before 202310, but 20233 would not.
      if (GLO_CTROL_ANT.get()) {
        const rt::LONG d = std::max(GLO_F_INICIAL.get(), EMP.F_ANTIGUEDAD);
        ano = rt::format_picture("n04", static_cast<double>(rt::year_of(d)));
        mes = rt::format_picture("n02", static_cast<double>(rt::month_of(d)));
      }
      if (!ReadEmployeeValues(p, ano + mes)) return false;
    }
    return !Stopped();
  }

  // Adds the rows of the current EMP record from the month in first up to the final month, both
  // included. No rows is a normal result and returns true; only a refused statement returns false,
  // which ends the whole collection.
  bool ReadEmployeeValues(const std::string& p, const std::string& first) {
    rows_ = " SELECT * FROM ACU  WHERE  ACU.EMPLEADO = " + pasko::FNSQLFMT(EMP.EMPLEADO.view()) + " AND" +
            " ACU.ANO " + p + " ACU.MES >= " + pasko::FNSQLFMT(first) + " AND " + " ACU.ANO " + p +
            " ACU.MES <= " + pasko::FNSQLFMT(GLO_ANOFIN.get().str() + GLO_MESFIN.get().str()) +
            " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES";
    Trace(" FILTRADO ACU  " + rows_);
    if (!RunSql(Access_ACU, rows_, {RefusalText::Table, false, "ACU"})) return false;
    while (Access_ACU.next() == rt::data::Step::Row) {
      Access_CPT.clear();
      CPT.CONCEPTO = ACU.CONCEPTO.view();
      // A concept that is not found leaves a cleared buffer, so the row is still added and cannot
      // pick up the description of the concept before it.
      if (!Access_CPT.TryFetch(CPT_CPTLLAVE)) Access_CPT.clear();
      // Takes no arguments and works from the current record buffers, so the concept has to be
      // fetched before this call.
      ZELK_DISRMPTOACUMES();
    }
    return true;
  }

  void PrintMonthlyStatistics() {
    rt::Queue<QRT_Record>& qrt = QRT.get();
    Trace(" INICIA RESUMEN " + std::to_string(qrt.records()));
    // The breaks below only compare an entry with the one before it, so equal values and, within
    // them, equal concepts must stand together. Without this sort their heading lines would be
    // repeated.
    static const rt::Key<QRT_Record> order{"QRT:CAMPOT", "QRT:CONCEPTO", "QRT:EMPLEADO"};
    qrt.sort(order);
    // The first entry opens its value and its concept whatever they hold, a blank value too.
    std::optional<std::string> value, concept_code;
    for (std::size_t pos = 1; pos <= qrt.records(); ++pos) {
      if (!ProgressYield(100)) return;
      const QRT_Record& e = qrt.row(pos);
      ShowProgress(value.value_or(""));
      ShowPercent(percent_, std::to_string(percent_) + " % Avance");
      Trace(" LOC:CAMPOT " + value.value_or("") + " QRT:CAMPOT " + e.CAMPOT.clip());
      if (!value || e.CAMPOT.clip() != *value) {
        if (!PrintStructureLine(e)) return;
        value = e.CAMPOT.clip();
        // A new value also forgets the concept. If value A ends with concept 100 and value B
        // starts with 100, B still gets its own concept line.
        concept_code.reset();
      }
      Trace(" LOC:CAMPOT " + *value + " QRT:CAMPOT " + e.CAMPOT.clip() + " LOC:CONCEPTO " +
            concept_code.value_or("") + " QRT:CONCEPTO " + e.CONCEPTO.clip());
      if (!concept_code || e.CONCEPTO.clip() != *concept_code) {
        if (!PrintConceptLine(e)) return;
        concept_code = e.CONCEPTO.clip();
      }
      if (!PrintLine(e.EMPLEADO.str(), e.NOMBRE.str(), e.GRVAL)) return;
    }
  }

  // Prints the totals kept in QRC for the value of e. A value without an entry there is passed
  // over and returns true; false means the line could not be printed, which ends the printing.
  bool PrintStructureLine(const QRT_Record& e) {
    rt::Queue<QRC_Record>& q = QRC.get();
    static const rt::Key<QRC_Record> key{"QRC:CAMPOT"};
    q.clear();
    q.buffer.CAMPOT = e.CAMPOT.clip();
    // The buffer holds only the key before this call and the whole entry, with its description and
    // months, after it.
    if (!q.get(key)) return true;
    if (!PrintLine(q.buffer.CAMPOT.str(), q.buffer.DESCRIPT.str(), q.buffer.GRVAL)) return false;
    Trace("IMPRIME CAMPO " + VLOC.CAMPO.clip() + " DESCRIPCION " + VLOC.DESCRIP.clip());
    return true;
  }

  // Works like PrintStructureLine, but looks in QRCP by value and concept together, since the same
  // concept has separate totals under each value.
  bool PrintConceptLine(const QRT_Record& e) {
    rt::Queue<QRCP_Record>& q = QRCP.get();
    static const rt::Key<QRCP_Record> key{"QRCP:CAMPOT", "QRCP:CONCEPTO"};
    q.clear();
    q.buffer.CAMPOT = e.CAMPOT.clip();
    q.buffer.CONCEPTO = e.CONCEPTO.clip();
    if (!q.get(key)) return true;
    if (!PrintLine(q.buffer.CONCEPTO.str(), q.buffer.CPTDESCIP.str(), q.buffer.GRVAL)) return false;
    Trace("IMPRIME CONCEPTO " + VLOC.CAMPO.clip() + " DESCRIPCION " + VLOC.DESCRIP.clip());
    return true;
  }

  // One printed line and its export row.
  bool PrintLine(const std::string& campo, const std::string& descrip, const MonthValues& values) {
    VLOC = {};
    VLOC.CAMPO = campo;
    VLOC.DESCRIP = descrip;
    VLOC.GRVAL = values;
    // VLOC must be complete by now. A line that fails to print adds no export row, so the export
    // holds no line the report lacks.
    if (!Print("?DETAIL1")) return false;
    ExportQueues::Row row;
    row.text(VLOC.CAMPO.view()).text(VLOC.DESCRIP.view());
    for (double v : VLOC.GRVAL) row.number(v);
    Export().AddExportRow(row);
    return true;
  }

  // The order must match the row built in PrintLine: two texts, thirteen months, then the total.
  void FillExportColumns() override {
    std::vector<ExportColumn> columns = {{"CAMPO", "@s255"}, {"DESCRIP", "@s255"}};
    for (int n = 1; n <= 13; ++n) columns.push_back({"VALOR" + std::to_string(n), "@n13B"});
    columns.push_back({"VALOR TOTAL", "@n13B"});
    Export().FillExportColumns(columns, "Personal Vinculado -- Comparativo por año");
  }

  // The headings of the fourteen columns, as the page header shows them.
  rt::String<15> month_headings_[14];
};

// Each call builds a new report object, so counters and statements start empty on every run.
const ProcedureRegistration registration{"ZELK:RPTACUMENSUAL",
                                         [](std::string_view) { RptAcuMensual().Run(); }};

}  // namespace
}  // namespace zelk
