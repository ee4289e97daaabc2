// WEL:ACU610SRCOPY: the summary by period read by key instead of SQL. For every concept, the
// calendar's periods of the chosen payroll in the range and their accumulated rows print
// hidden, so that the page shows the period totals; for "Archivo" one line per period and
// concept.
#include "kep55/kep55.h"
#include "rt/queue.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Walks the payroll calendar and the accumulated rows in key order, placing each file at a
// starting key and reading on until a row falls outside the range. For the concept in the CPT
// buffer, PeriodWalk moves through the periods in CPR and RowWalk through that period's rows in
// ACU, printing the accepted ones. The queue collects totals only when the line file is written,
// and TakeRecord empties it before each concept and writes it out afterwards. Both walks depend on
// the key order, because they stop at the first row that no longer matches.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<5> ANO;
  rt::CString<3> MES, PERIODO;
  rt::CString<5> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{"QLOC",
                                    {RT_F(ANO), RT_F(MES), RT_F(PERIODO), RT_F(CONCEPTO), RT_F(DESCRIPCION),
                                     RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::ANO, &QLOC_t::MES, &QLOC_t::PERIODO, &QLOC_t::CONCEPTO};
  return key;
}

// Type and class must both match. PeriodWalk treats the first mismatch as the end of this
// payroll's calendar.
bool same_payroll(const CPR_Record& cpr) {
  return cpr.TIPO_NOM.str() == GLO_TIPO_NOM.get().str() && cpr.CLASE_NOM.str() == GLO_CLASE_NOM.get().str();
}

class ACU610SRCOPY final : public WithSummaryQueue<QLOC_t, ConceptSummaryReport> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu610srCOPY"; }
  std::string_view ProcedureName() const override { return "WEL:ACU610SRCOPY"; }
  std::string_view Module() const override { return "ZELK103"; }

 private:
  std::string last_period;  // GLO:ANO_H & GLO:MES_H & GLO:PRD_H

  // No in-kind rule here.
  void SetUp() override {
    // The base SetUp is not called, so the range text, the empty queue and the upper bound for
    // PeriodWalk are all prepared here.
    LOC_STRING = period_range_text();
    QLOC.free();
    last_period = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
  }

  int LogoControl() const override { return 13; }

  void TakeRecord() override {
    QLOC.free();
    PeriodWalk();
    // A stopped walk leaves incomplete totals in the queue, and they are not written.
    if (Stopped()) return;
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) { EmitEntry(e); });
  }

  void PeriodWalk() {
    // Clearing comes before the key fields are filled, since done later it would wipe them. The
    // walk then starts at the first period of the range, so the loop needs no test for the lower
    // bound.
    Access_CPR.clear_low();
    CPR.TIPO_NOM = GLO_TIPO_NOM.get().view();
    CPR.CLASE_NOM = GLO_CLASE_NOM.get().view();
    CPR.ANO = GLO_ANO_D.get().view();
    CPR.MES = GLO_MES_D.get().view();
    CPR.PERIODO = GLO_PRD_D.get().view();
    if (!Access_CPR.set(CPR_CPRLLAVE)) return;
    while (!Stopped() && Access_CPR.Next() == rt::data::Step::Row) {
      if (!same_payroll(CPR)) break;
      // Joined texts are compared: with last_period "20230602", period 20230602 is still read and
      // 20230701 ends the walk. As in the key, year, month and period must keep their full widths.
      if (CPR.ANO.str() + CPR.MES.str() + CPR.PERIODO.str() > last_period) break;
      if (!RowWalk()) return;
    }
  }

  // The current concept's rows of the current period, in key order.
  bool RowWalk() {
    Access_ACU.clear_low();
    ACU.ANO = CPR.ANO.view();
    ACU.MES = CPR.MES.view();
    ACU.PERIODO = CPR.PERIODO.view();
    ACU.CONCEPTO = CPT.CONCEPTO.view();
    // If the file cannot be placed, only this period is skipped; true lets PeriodWalk carry on.
    if (!Access_ACU.set(ACU_ACULLAVE2)) return true;
    const std::string period = CPR.ANO.str() + CPR.MES.str() + CPR.PERIODO.str();
    while (!Stopped() && Access_ACU.Next() == rt::data::Step::Row) {
      // The rows are not limited by a statement, so this test is what ends the period. Without it
      // the walk would run on into the next concept or period.
      if (ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str() != period ||
          ACU.CONCEPTO.str() != CPT.CONCEPTO.str())
        break;
      // A row the user may not see is left out; the period's later rows still count.
      if (!row_visible(ACU.EMPLEADO.view(), CPT.CONCEPTO.view(), 1)) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      // Payroll is not among the fields that position the walk, so a row of another payroll may be
      // followed by one of this payroll: it is skipped rather than ending the loop.
      if (ACU.TIPO_NOM.str() != GLO_TIPO_NOM.get().str() || ACU.CLASE_NOM.str() != GLO_CLASE_NOM.get().str())
        continue;
      split_row();
      if (!Print("?DETAIL1")) return false;
      // The page already has its row at this point. When no line file is written the queue stays
      // empty, and TakeRecord has no entries to emit.
      if (!WritesLineFile()) continue;
      // The key includes the period, so one concept over three periods with rows gives three
      // entries, hence three lines.
      AccumulateSummary(
          QLOC, qloc_key(),
          [](QLOC_t& q) {
            q.ANO = ACU.ANO.view();
            q.MES = ACU.MES.view();
            q.PERIODO = ACU.PERIODO.view();
            q.CONCEPTO = CPT.CONCEPTO.view();
          },
          [](QLOC_t& q) { q.DESCRIPCION = CPT.DESCRIPCION.view(); }, row_values());
    }
    return true;
  }

  void EmitEntry(const QLOC_t& e) {
    ASC4().record().clear();
    // Entries go to the line file alone; no export row is added in this report.
    if (!WritesLineFile()) return;
    Line()
        .text(e.ANO.view())
        .text(e.MES.view())
        .text(e.PERIODO.view())
        .text(e.CONCEPTO.view())
        .text(e.DESCRIPCION.view())
        .number("n015", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }
};

const ProcedureRegistration registration{"WEL:ACU610SRCOPY", [](std::string_view) { ACU610SRCOPY().Run(); }};

}  // namespace
}  // namespace zelk
