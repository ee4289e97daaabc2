// WEL:ACU610SR: summary by period. For every concept, the periods of the chosen payroll's
// calendar in the range and their accumulated rows print hidden, so that the page shows one
// total line per concept and the running grand total in the page footer; the summary queue
// gives the export and the LineFile.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/queue.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Totals the accumulated rows of one concept over all the periods of the range. TakeRecord works
// for the concept in the CPT buffer: PeriodLoop reads the payroll's calendar into CPR, and for
// each period PeriodRows reads the matching ACU rows, prints them and adds them to the queue. The
// queue is emptied at the start of each concept and written out at its end, so it never mixes two
// concepts. A false result passes up through both loops and keeps an unfinished total from being
// written.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<5> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC", {RT_F(CONCEPTO), RT_F(DESCRIPCION), RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// The period is not part of the key, so rows of 2023 04 01 and 2023 04 02 add to the same entry.
const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::CONCEPTO};
  return key;
}

class ACU610SR final : public WithSummaryQueue<QLOC_t, ConceptSummaryReport> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu610sr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU610SR"; }
  std::string_view Module() const override { return "ZELK012"; }

 private:
  void TakeRecord() override {
    // Without this the entry of the previous concept would still be in the queue and be written a
    // second time.
    QLOC.free();
    if (!PeriodLoop()) return;
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) { EmitEntry(e); });
  }

  bool PeriodLoop() {
    std::string p;
    if (!concat_operator(p)) return false;
    // The bounds are joined in the same order as the columns in the statement: 2023, 04 and 01
    // give "20230401". The comparison is between texts, so it follows the calendar only while
    // every part keeps its full width, with "04" and not "4".
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    const std::string sql =
        "SELECT * FROM CPR  WHERE  CPR.TIPO_NOM = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " AND " +
        " CPR.CLASE_NOM  = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view()) + " AND " + " CPR.ANO " + p +
        " CPR.MES " + p + " CPR.PERIODO  >= " + pasko::FNSQLFMT(from) + " AND " + " CPR.ANO " + p +
        " CPR.MES " + p + " CPR.PERIODO <= " + pasko::FNSQLFMT(to) + " ORDER BY CPR.ANO,CPR.MES,CPR.PERIODO";
    if (!RunSql(Access_CPR, sql)) return false;
    while (!Stopped() && Access_CPR.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      if (!PeriodRows()) return false;
    }
    // A stop inside the loop leaves it without an error, so it is turned into false here and
    // TakeRecord skips the output.
    return !Stopped();
  }

  // The current concept's rows in the current period.
  bool PeriodRows() {
    // The statement selects by concept and period but not by payroll, although the calendar was
    // read for one payroll. The other_payroll test below is what leaves out the remaining rows.
    const std::string sql =
        "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " +
        " ACU.ANO  = " + pasko::FNSQLFMT(CPR.ANO.view()) + " AND " +
        " ACU.MES = " + pasko::FNSQLFMT(CPR.MES.view()) + " AND " +
        " ACU.PERIODO = " + pasko::FNSQLFMT(CPR.PERIODO.view()) + " ORDER BY ACU.EMPLEADO";
    if (!RunSql(Access_ACU, sql)) return false;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      if (ACU.CONCEPTO.str() != CPT.CONCEPTO.str()) break;
      // A row that is not visible is passed over before the progress text, the printing and the
      // sums.
      if (!row_visible(ACU.EMPLEADO.view(), CPT.CONCEPTO.view(), 1)) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (other_payroll()) continue;
      // Every row of the period has this concept: all of them are left out.
      if (in_kind.excludes(ACU.CONCEPTO.view())) break;
      split_row();
      // False travels through PeriodLoop to TakeRecord, so the concept gets no summary entry in
      // the output.
      if (!Print("?DETAIL1")) return false;
      // The concept's code and description come from CPT, which stays on the same concept while
      // the periods and rows change.
      AccumulateSummary(
          QLOC, qloc_key(), [](QLOC_t& q) { q.CONCEPTO = CPT.CONCEPTO.view(); },
          [](QLOC_t& q) { q.DESCRIPCION = CPT.DESCRIPCION.view(); }, row_values());
    }
    // Leaving the loop by break also ends here: only this period is finished, and PeriodLoop goes
    // on with the next one.
    return true;
  }

  void EmitEntry(const QLOC_t& e) {
    ProgressYield(-1);
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.CONCEPTO.view())
                              .text(e.DESCRIPCION.view())
                              .number(e.HORAS)
                              .number(e.DEVENG)
                              .number(e.DEDUCC)
                              .number(e.NETO));
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    // Hours use a picture with two decimals, the three amounts one without.
    Line()
        .text(e.CONCEPTO.view())
        .text(e.DESCRIPCION.view())
        .number("n015.2", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // The six headings follow the order of the values in EmitEntry; a change in one needs the same
    // change in the other.
    static const std::vector<ExportColumn> columns = {{"CONCEPTO", "@s4"},  {"DESCRIPCION", "@s30"},
                                                      {"HORAS", "@n10.2"},  {"DEVENG", "@n12.2"},
                                                      {"DEDUCC", "@n12.2"}, {"NETO", "@n12.2"}};
    Export().FillExportColumns(columns, "Rango de Periodo por Concepto  Resumido ");
  }
};

const ProcedureRegistration registration{"WEL:ACU610SR", [](std::string_view) { ACU610SR().Run(); }};

}  // namespace
}  // namespace zelk
