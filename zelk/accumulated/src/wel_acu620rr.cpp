// WEL:ACU620RR: accumulated values by employee, summarised. The rows of the detailed report by
// employee print hidden, so that the page shows only the employee lines and the period totals;
// the summary queue, one entry per period and employee, gives the export and the LineFile.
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

// Rows come one at a time from the employee loop; each is printed as a detail and its amounts are
// added to an entry of this type. Only when the loop is over do the entries go to the export and
// the line file, so a stopped run writes neither. Key and amounts come from the row, texts and
// dates from the period and employee records loaded with it.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<5> ANO;
  rt::CString<3> MES, PERIODO;
  rt::String<30> DESCRIPCION;
  rt::LONG F_INI = 0, F_FINAL = 0;
  rt::CString<21> EMPLEADO;
  rt::String<30> APENMB;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  // Lists the twelve fields in their declared order; a field added to the struct has to be added
  // here by hand.
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC",
        {RT_F(ANO), RT_F(MES), RT_F(PERIODO), RT_F(DESCRIPCION), RT_F(F_INI), RT_F(F_FINAL), RT_F(EMPLEADO),
         RT_F(APENMB), RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// Rows share an entry only when all four fields agree. Five concepts of one employee in one period
// make one entry, while the same employee in two periods makes two.
const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::ANO, &QLOC_t::MES, &QLOC_t::PERIODO, &QLOC_t::EMPLEADO};
  return key;
}

class ACU620RR final : public WithSummaryQueue<QLOC_t> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu620rr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU620RR"; }
  std::string_view Module() const override { return "ZELK010"; }

 private:
  void BindFilterNames(rt::Bindings& names) override {
    names.bind("GLO:TIPO_NOM", &GLO_TIPO_NOM);
    names.bind("GLO:CLASE_NOM", &GLO_CLASE_NOM);
  }

  void SetUp() override {
    WithSummaryQueue::SetUp();
    QLOC.free();
    // The closing line reads the row buffer: nothing may be left there from an earlier run.
    Access_ACU.clear();
  }

  void TakeRecord() override {
    // Entries left from before would be added to again and written a second time.
    QLOC.free();
    EmployeeLoop({RefusalText::Statement, true, {}}, [this] { return Row(); });
    // After a stop the queue holds sums of only some of the rows, so nothing is written from it.
    if (Stopped()) return;
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) { EmitEntry(e); });
    if (WritesLineFile()) ClosingLine();
  }

  // One accumulated row of the current employee; false when the run must stop.
  bool Row() {
    // Comes before the filters, so that a long stretch of skipped rows can still be stopped.
    if (!ProgressYield()) return false;
    if (!row_visible(EMP.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) return true;
    if (in_kind.excludes(ACU.CONCEPTO.view())) return true;
    GLO_ACUMULADO = acu_row_text();
    ShowProgress(GLO_ACUMULADO.get().view());
    // The progress text is already set, so it also shows rows of another payroll, which are
    // dropped here before any period or concept is read.
    if (other_payroll()) return true;
    read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
    read_concept();
    split_row();
    // A row that fails to print stays out of the queue.
    if (!Print("?DETAIL1")) return false;
    // The first function fills the key that finds the entry, the second its texts and dates, and
    // row_values gives the amounts to add. Rows of 8 and 4 hours under one key leave HORAS at 12.
    AccumulateSummary(
        QLOC, qloc_key(),
        [](QLOC_t& q) {
          q.ANO = ACU.ANO.view();
          q.MES = ACU.MES.view();
          q.PERIODO = ACU.PERIODO.view();
          q.EMPLEADO = ACU.EMPLEADO.view();
        },
        [](QLOC_t& q) {
          // These depend only on the period and the employee, both in the key, so it does not
          // matter which row of the entry supplies them.
          q.DESCRIPCION = CPR.DESCRIPCION.view();
          q.F_INI = CPR.F_INI;
          q.F_FINAL = CPR.F_FIN;
          q.APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
        },
        row_values());
    return true;
  }

  void EmitEntry(const QLOC_t& e) {
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.ANO.view())
                              .text(e.MES.view())
                              .text(e.PERIODO.view())
                              .text(e.DESCRIPCION.view())
                              .date(e.F_INI)
                              .date(e.F_FINAL)
                              .text(e.EMPLEADO.view())
                              .text(e.APENMB.view())
                              .number(e.HORAS)
                              .number(e.DEVENG)
                              .number(e.DEDUCC)
                              .number(e.NETO));
    // Cleared ahead of the early return, so the record is blank after an entry even when no line
    // file is written.
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    // Nine fields against the export's twelve: the period description and the two dates are left
    // out.
    Line()
        .text(e.ANO.view())
        .text(e.MES.view())
        .text(e.PERIODO.view())
        .text(e.EMPLEADO.view())
        .text(e.APENMB.view())
        .number("n015", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }

  // What the queue buffer and the row locals hold after the entries, as written.
  void ClosingLine() {
    // A reference to the queue's buffer, not a copy. Its dates go out as plain integers, unlike in
    // the export, which takes them as dates.
    const QLOC_t& q = QLOC.buffer;
    LineBuilder line = Line();
    line.text(q.ANO.view())
        .text(q.MES.view())
        .text(q.PERIODO.view())
        .text(q.DESCRIPCION.view())
        .text(std::to_string(q.F_INI))
        .text(std::to_string(q.F_FINAL))
        .text(q.EMPLEADO.view())
        .text(q.APENMB.view());
    ClosingLineSums(line, {q.HORAS, q.DEVENG, q.DEDUCC, q.NETO});
  }

  bool CancelButtonRights() const override { return true; }
  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Twelve titles for the twelve calls in EmitEntry, matched by position; the first, FECHA,
    // receives the year.
    static const std::vector<ExportColumn> columns = {
        {"FECHA", "@S20"},   {"MES", "@s2"},       {"PERIODO", "@s2"},   {"DESCRIPCION", "@s30"},
        {"F_INI", "@d6."},   {"F_FIN", "@d6."},    {"EMPLEADO", "@s20"}, {"APENMB", "@s30"},
        {"HORAS", "@n10.2"}, {"DEVENG", "@n12.2"}, {"DEDUCC", "@n12.2"}, {"NETO", "@n12.2"}};
    Export().FillExportColumns(columns, "Rango de periodo por Empleado Resumido");
  }
};

const ProcedureRegistration registration{"WEL:ACU620RR", [](std::string_view) { ACU620RR().Run(); }};

}  // namespace
}  // namespace zelk
