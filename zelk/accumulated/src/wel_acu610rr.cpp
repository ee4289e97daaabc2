// WEL:ACU610RR: accumulated values by concept, summarised. For each concept of the range its
// rows between the two periods print hidden, so that the page shows the concept lines and the
// period totals; the summary queue, one entry per period and concept, gives the export and the
// LineFile.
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

// Reads the concepts of the range and their accumulated rows with nested SQL loops, prints each
// accepted row and adds it to a queue of totals. TakeRecord drives it all: ReportDataLoop reads
// the concepts, ConceptRows reads the rows of one concept, and only after the last concept are the
// queue entries written out. The queue therefore collects over the whole run and is emptied in
// SetUp, not between concepts. CPT, ACU and CPR are shared buffers, and each row must have its
// period read and its amounts split before it is printed and summed.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<5> ANO;
  rt::CString<3> MES, PERIODO;
  rt::CString<5> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::LONG F_INI = 0, F_FINAL = 0;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC",
        {RT_F(ANO), RT_F(MES), RT_F(PERIODO), RT_F(CONCEPTO), RT_F(DESCRIPCION), RT_F(F_INI), RT_F(F_FINAL),
         RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// Four fields identify an entry: concept 0101 with three rows in period 2023 04 01 gives one
// entry, and its rows in 2023 05 01 give a second.
const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::ANO, &QLOC_t::MES, &QLOC_t::PERIODO, &QLOC_t::CONCEPTO};
  return key;
}

class ACU610RR final : public WithSummaryQueue<QLOC_t> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu610rr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU610RR"; }
  std::string_view Module() const override { return "ZELK011"; }

 private:
  const SqlOptions refused{RefusalText::Statement, true, {}};

  void SetUp() override {
    // The base set-up is replaced by this override, so it has to be called explicitly; the queue
    // is emptied after it.
    WithSummaryQueue::SetUp();
    QLOC.free();
    // The closing line reads the row buffer: nothing may be left there from an earlier run.
    Access_ACU.clear();
  }

  void TakeRecord() override {
    ReportDataLoop();
    // A stopped run writes no entries and no closing line, so partial totals do not reach the
    // export or the line file.
    if (Stopped()) return;
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) { EmitEntry(e); });
    if (WritesLineFile()) ClosingLine();
  }

  void ReportDataLoop() {
    const std::string concepts =
        " SELECT * FROM CPT  WHERE  CPT.CONCEPTO >= " + pasko::FNSQLFMT(GLO_DESDE.get().view()) + " and " +
        " CPT.CONCEPTO <= " + pasko::FNSQLFMT(GLO_HASTA.get().view()) + " ORDER BY CPT.CONCEPTO";
    // A copy of the shared options in which only the concept statement drives the progress; the
    // row statements use the options unchanged.
    SqlOptions concept_rows = refused;
    concept_rows.drives_progress = true;
    if (!RunSql(Access_CPT, concepts, concept_rows)) return;
    std::string p;
    // Without the operator no row is read. This return is not a stop in itself: TakeRecord goes on
    // to the output unless Stopped() holds.
    if (!concat_operator(p)) return;
    while (!Stopped() && NextRow(Access_CPT) == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      if (!ConceptRows(p)) return;
    }
  }

  // Employees are not part of the order, since the rows of a period and concept end up in one
  // entry whatever their sequence.
  static std::string RowsStatement(const std::string& p) {
    return " SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " and " +
           acu_period_range(p) + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO";
  }

  // False ends the concept loop as well: it comes from a refused statement, a progress yield or a
  // failed Print. Running out of rows gives true, and the next concept follows.
  bool ConceptRows(const std::string& p) {
    if (!RunSql(Access_ACU, RowsStatement(p), refused)) return false;
    SqlAhead(Access_CPT, Access_ACU, [&] { return RowsStatement(p); });
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      GLO_ACUMULADO = acu_row_text();
      // A row the user may not see is left out; the concept's later rows still count.
      if (!row_visible(ACU.EMPLEADO.view(), CPT.CONCEPTO.view(), 1)) continue;
      ShowProgress(GLO_ACUMULADO.get().view());
      if (other_payroll()) continue;
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      // Must come before the summary step, which copies the period's start and end dates from CPR
      // into the entry.
      read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
      split_row();
      // Printing precedes summing, so a row whose Print fails is not added to the queue.
      if (!Print("?DETAIL1")) return false;
      // The first function sets exactly the fields of qloc_key, the second the descriptive ones. A
      // field added to the key must also be set in the first, or rows would be matched on a value
      // left unset.
      AccumulateSummary(
          QLOC, qloc_key(),
          [](QLOC_t& q) {
            q.ANO = ACU.ANO.view();
            q.MES = ACU.MES.view();
            q.PERIODO = ACU.PERIODO.view();
            q.CONCEPTO = CPT.CONCEPTO.view();
          },
          [](QLOC_t& q) {
            q.DESCRIPCION = CPT.DESCRIPCION.view();
            q.F_INI = CPR.F_INI;
            q.F_FINAL = CPR.F_FIN;
          },
          row_values());
    }
    return true;
  }

  void EmitEntry(const QLOC_t& e) {
    // The dates come before the concept here, as in FillExportColumns, while the line file below
    // puts them after the description.
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.ANO.view())
                              .text(e.MES.view())
                              .text(e.PERIODO.view())
                              .date(e.F_INI)
                              .date(e.F_FINAL)
                              .text(e.CONCEPTO.view())
                              .text(e.DESCRIPCION.view())
                              .number(e.HORAS)
                              .number(e.DEVENG)
                              .number(e.DEDUCC)
                              .number(e.NETO));
    ASC4().record().clear();
    // The export gets every entry; the line is built only when the run writes the line file.
    if (!WritesLineFile()) return;
    Line()
        .text(e.ANO.view())
        .text(e.MES.view())
        .text(e.PERIODO.view())
        .text(e.CONCEPTO.view())
        .text(e.DESCRIPCION.view())
        .date(e.F_INI)
        .date(e.F_FINAL)
        .number("n015", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }

  // What the queue buffer and the row locals hold after the entries, as written.
  void ClosingLine() {
    const QLOC_t& q = QLOC.buffer;
    LineBuilder line = Line();
    line.text(q.ANO.view())
        .text(q.MES.view())
        .text(q.PERIODO.view())
        .text(std::to_string(q.F_INI))
        .text(std::to_string(q.F_FINAL))
        .text(q.CONCEPTO.view())
        .text(q.DESCRIPCION.view());
    ClosingLineSums(line, {q.HORAS, q.DEVENG, q.DEDUCC, q.NETO});
  }

  bool CancelButtonRights() const override { return true; }
  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Eleven headings, matched by position with the values added in EmitEntry.
    static const std::vector<ExportColumn> columns = {
        {"ANO", "@s4"},       {"MES", "@s2"},       {"PERIODO", "@s2"},      {"F_INI", "@D6."},
        {"F_FINAL", "@D6."},  {"CONCEPTO", "@s4"},  {"DESCRIPCION", "@s30"}, {"HORAS", "@n10.2"},
        {"DEVENG", "@n12.2"}, {"DEDUCC", "@n12.2"}, {"NETO", "@n12.2"}};
    Export().FillExportColumns(columns, "Rango de Periodos por Conceptos Resumido");
  }
};

const ProcedureRegistration registration{"WEL:ACU610RR", [](std::string_view) { ACU610RR().Run(); }};

}  // namespace
}  // namespace zelk
