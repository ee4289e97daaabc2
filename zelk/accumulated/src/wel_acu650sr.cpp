// WEL:ACU650SRR: accumulated values of a concept range between two payroll periods, one line per
// payroll period within each concept. Every row feeds a hidden detail; only the footers print.
// The employee range is not used.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/decimal.h"
#include "rt/queue.h"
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

// Walks the concepts of the range and reads each one's accumulated rows, gathering them per
// concept for the export. TakeRecord drives the run: it empties QLOC, lets ReportDataLoop step
// through CPT and ConceptRows through ACU, then turns the gathered entries into export rows. A row
// that passes the checks goes to the hidden detail, to QLOC and, when one is written, to the line
// file. The record buffers and LOC_ amounts are shared state, so CPT must stay on the current
// concept while its rows are read.
struct QLOC_t {
  using Self = QLOC_t;
  rt::String<4> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;  // NETO only fills the shared summary step
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC", {RT_F(CONCEPTO), RT_F(DESCRIPCION), RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// The concept is the only key part, so rows of one concept belong to one entry whatever their
// period or employee.
const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::CONCEPTO};
  return key;
}

class ACU650SR final : public ConceptRangeReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu650sr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU650SR"; }
  std::string_view Module() const override { return "ZELK021"; }

 private:
  rt::CString<41> LOC_STRING;
  rt::Queue<QLOC_t> QLOC;

  void BindLocals(rt::Bindings& vars) override {
    ConceptRangeReport::BindLocals(vars);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void SetUp() override {
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    LOC_NETO = 0;
    in_kind.read(1);
    Access_NOM.clear();
    NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
    NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
    // The second clear removes the two key values assigned above, so a payroll that is not found
    // leaves NOM blank rather than half filled.
    if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();
    LOC_STRING = period_range_text();
  }

  // Year, month and period are joined and compared as one text, which orders correctly only while
  // the parts keep fixed widths. From 2023/11/02 to 2024/02/01 the bounds are 20231102 and
  // 20240201; a row of 2024/01/01 gives 20240101 and passes, though its period 01 alone is below
  // 02.
  std::string row_statement(const std::string& p) const {
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    return " SELECT ACU.* FROM ACU,EMP  WHERE  ACU.EMPLEADO = EMP.EMPLEADO AND  ACU.CONCEPTO = " +
           pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " + " ACU.ANO " + p + " ACU.MES " + p +
           " ACU.PERIODO >=  " + pasko::FNSQLFMT(from) + " AND " + " ACU.ANO " + p + " ACU.MES " + p +
           " ACU.PERIODO <= " + pasko::FNSQLFMT(to) + " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
  }

  // Freeing QLOC first keeps an earlier pass out of the totals. The export rows are built after
  // the loop because an entry is complete only once its concept has been read; a run stopped
  // midway still hands over what was gathered.
  void TakeRecord() override {
    QLOC.free();
    ReportDataLoop();
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) {
      Export().AddExportRow(ExportQueues::Row()
                                .text(e.CONCEPTO.view())
                                .text(e.DESCRIPCION.view())
                                .number(e.DEVENG)
                                .number(e.DEDUCC));
    });
  }

  void ReportDataLoop() {
    std::string p;
    // Without the concatenation operator no period condition can be built, so the error is shown
    // and no statement runs.
    if (rt::data::Status st = driver_pegar(p); !st) {
      rt::ui::stop_box(st.text + " " + st.driver_text);
      return;
    }
    const std::string concepts =
        " SELECT * FROM CPT  WHERE  CPT.CONCEPTO  >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " and " +
        " CPT.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view());
    if (!RunSql(Access_CPT, concepts, {RefusalText::Statement, true, {}, true})) return;
    while (!Stopped() && NextRow(Access_CPT) == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      if (!ConceptRows(p)) return;
    }
  }

  // The rows of the current concept; false when the run must stop.
  bool ConceptRows(const std::string& p) {
    // A refused statement costs only this concept: true lets the caller go on to the next one.
    if (!RunSql(Access_ACU, row_statement(p), {RefusalText::Driver, false, {}})) return true;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 1)) continue;
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      // The statement returns ACU columns only, so the employee record has to be fetched
      // separately. When it is missing, the user is told and the row is left out of the detail,
      // the summary and the line file.
      Access_EMP.clear();
      EMP.EMPLEADO = ACU.EMPLEADO.view();
      if (!Access_EMP.Fetch(EMP_EMPLLAVE)) {
        Access_EMP.clear();
        rt::ui::message("Empleado no existe " + ACU.EMPLEADO.clip(), "", rt::ui::Icon::Question,
                        rt::ui::ButtonOk);
        continue;
      }
      if (other_payroll()) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
      // The net that split_value worked out is dropped before printing, so the detail carries
      // zero, as does the summary entry.
      LOC_NETO = 0;
      if (!Print("?DETAIL1")) return false;
      AccumulateSummary(
          QLOC, qloc_key(), [](QLOC_t& q) { q.CONCEPTO = ACU.CONCEPTO.view(); },
          [](QLOC_t& q) { q.DESCRIPCION = CPT.DESCRIPCION.view(); },
          SummaryValues{ACU.HORAS, LOC_DEVENGA.to_real(), LOC_DEDUCE.to_real(), 0});
      ASC4().record().clear();
      if (WritesLineFile()) {
        Line()
            .text(CPT.CONCEPTO.view())
            .text(CPT.DESCRIPCION.view())
            .plain(ACU.HORAS)
            .plain(LOC_DEVENGA.to_real())
            .plain(LOC_DEDUCE.to_real());
        AddLine();
      }
    }
    // Running out of rows gives true and moves on to the next concept; a stop gives false and ends
    // the concept loop.
    return !Stopped();
  }

  // The summary starts no new page per concept, whatever GLO:SALTO says.
  void ReportProperties(rt::report::Report&) override {}

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // The order must match the cells added in TakeRecord: concept, description, earnings,
    // deductions. Hours are summed but not exported.
    static const std::vector<ExportColumn> columns = {
        {"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s30"}, {"DEVENG", "@n12"}, {"DEDUCC", "@n12"}};
    Export().FillExportColumns(columns, "Acumulados por Concepto Sumario", "0");
  }
};

const ProcedureRegistration registration{"WEL:ACU650SR", [](std::string_view) { ACU650SR().Run(); }};

}  // namespace
}  // namespace zelk
