// WEL:ACU650RRR: accumulated values of a concept range between two payroll periods, one line per
// employee within each concept. Every row feeds a hidden detail; only the footers print. The
// summary queue, one entry per concept and employee, gives the export and the LineFile.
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

// One statement returns the rows by concept and employee. ReportDataLoop filters each and loads
// its employee and concept, then RowStep prints the detail and adds the amounts to the entry of
// this type for that pair. TakeRecord writes the entries out after the last row. Records and split
// amounts pass between the steps in shared buffers, so each step relies on the one before it
// having loaded the current row's data.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<5> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::CString<21> EMPLEADO;
  rt::String<30> APENMB;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{"QLOC",
                                    {RT_F(CONCEPTO), RT_F(DESCRIPCION), RT_F(EMPLEADO), RT_F(APENMB),
                                     RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// The period is not in the key: twelve months of one employee under one concept make a single
// entry, and a second concept makes another.
const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::CONCEPTO, &QLOC_t::EMPLEADO};
  return key;
}

class ACU650RR final : public ConceptRangeReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu650rr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU650RR"; }
  std::string_view Module() const override { return "ZELK019"; }

 private:
  rt::CString<41> LOC_STRING;
  rt::Queue<QLOC_t> QLOC;

  void BindLocals(rt::Bindings& vars) override {
    // The base names are bound first and LOC:STRING is added to them; without this call they would
    // be missing from the report.
    ConceptRangeReport::BindLocals(vars);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void BindFilterNames(rt::Bindings& names) override {
    ConceptRangeReport::BindFilterNames(names);
    names.bind_value("loc:string", LOC_STRING);
  }

  // This override does not call the base version, so the amounts, the in-kind list, the payroll
  // record and the range text are all prepared here.
  void SetUp() override {
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    LOC_NETO = 0;
    in_kind.read(1);
    // Clearing before the key is set leaves no field of an earlier payroll. A failed fetch clears
    // again, so that the two key values do not pass for a record that was found.
    Access_NOM.clear();
    NOM.TIPO_NOM = GLO_TIPO_NOM.get().view();
    NOM.CLASE_NOM = GLO_CLASE_NOM.get().view();
    if (!Access_NOM.Fetch(NOM_NOMLLAVE)) Access_NOM.clear();
    LOC_STRING = period_range_text();
  }

  std::string statement(const std::string& p) const {
    // Year, month and period are joined into one text: 2024, 03 and 02 give 20240302. Text order
    // equals time order only while each part keeps its fixed width.
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    std::string s = " SELECT * FROM ACU, EMP  WHERE  EMP.EMPLEADO   = ACU.EMPLEADO AND ";
    // With GLO_SINNOM at 1 employees of any payroll are taken. Otherwise the payroll tested is the
    // one on the employee record, not the one on the accumulated row.
    if (GLO_SINNOM.get() != 1)
      s += " EMP.TIPO_NOM   = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " AND " +
           " EMP.CLASE_NOM  = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view()) + " AND ";
    // The text in p stands between the columns and joins them, so that the database compares the
    // same year, month and period text as the bounds. With || as p the left side reads ACU.ANO ||
    // ACU.MES || ACU.PERIODO.
    s += " EMP.EMPLEADO  >= " + pasko::FNSQLFMT(GLO_E_D.get().view()) + " AND " +
         " EMP.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) + " AND " +
         " ACU.CONCEPTO  >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) + " AND " +
         " ACU.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view()) + " AND " + " ACU.ANO " + p +
         " ACU.MES " + p + " ACU.PERIODO >=  " + pasko::FNSQLFMT(from) + " AND " + " ACU.ANO " + p +
         " ACU.MES " + p + " ACU.PERIODO <= " + pasko::FNSQLFMT(to) +
         " ORDER BY ACU.CONCEPTO,ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO";
    return s;
  }

  void TakeRecord() override {
    // The queue belongs to the object, so it is emptied before the rows are added up.
    QLOC.free();
    ReportDataLoop();
    EmitSummaryRows(QLOC, [this](const QLOC_t& e) { EmitEntry(e); });
  }

  void ReportDataLoop() {
    std::string p;
    // Without the joining text the statement cannot be built. The error is shown and the queue
    // stays empty, so TakeRecord has no entries to write.
    if (rt::data::Status st = driver_pegar(p); !st) {
      rt::ui::stop_box(st.text + " " + st.driver_text);
      return;
    }
    if (!RunSql(Access_ACU, statement(p), {RefusalText::Table, true, "ACU", true})) return;
    while (!Stopped() && NextRow(Access_ACU) == rt::data::Step::Row) {
      if (!ProgressYield()) return;
      // Tested before the two fetches, so an excluded concept costs no reads.
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      Access_EMP.clear();
      EMP.EMPLEADO = ACU.EMPLEADO.view();
      // An employee that is not found leaves a blank record. The row goes on with an empty name
      // instead of the name from the row before.
      if (!Access_EMP.Fetch(EMP_EMPLLAVE)) Access_EMP.clear();
      Access_CPT.clear();
      CPT.CONCEPTO = ACU.CONCEPTO.view();
      // A missing concept is blanked in the same way, and split_value then gets a blank TIPO.
      if (!Access_CPT.Fetch(CPT_CPTLLAVE)) Access_CPT.clear();
      GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      // Rows the user may not see are left out, as in the other concept-range reports.
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (!RowStep()) return;
    }
  }

  bool RowStep() {
    read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
    // Shares the value out by the concept's type, so CPT must already hold the concept of this
    // row.
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    if (!Print("?DETAIL1")) return false;
    // The key function picks the entry, the second sets its texts, and the last argument is added
    // to its sums. Periods of 80 and 40 hours for one concept and employee end as one entry with
    // HORAS 120.
    AccumulateSummary(
        QLOC, qloc_key(),
        [](QLOC_t& q) {
          q.CONCEPTO = ACU.CONCEPTO.view();
          q.EMPLEADO = ACU.EMPLEADO.view();
        },
        [](QLOC_t& q) {
          q.DESCRIPCION = CPT.DESCRIPCION.view();
          // Cut to the 30 characters of APENMB: a surname of 20, a space and a name of 15 make 36,
          // and the last 6 are dropped.
          q.APENMB = rt::cut(EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip(), 30);
        },
        SummaryValues{ACU.HORAS, LOC_DEVENGA.to_real(), LOC_DEDUCE.to_real(), LOC_NETO.to_real()});
    return true;
  }

  void EmitEntry(const QLOC_t& e) {
    // TakeRecord does not test for a stop before the entries, so it is done here; a false answer
    // keeps the entry out of both the export and the line file.
    if (!ProgressYield(-1)) return;
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.CONCEPTO.view())
                              .text(e.DESCRIPCION.view())
                              .text(e.EMPLEADO.view())
                              .text(e.APENMB.view())
                              .number(e.HORAS)
                              .number(e.DEVENG)
                              .number(e.DEDUCC)
                              .number(e.NETO));
    ASC4().record().clear();
    if (WritesLineFile()) {
      // The same eight fields in the same order as the export, but with the amounts put through
      // the n015 format.
      Line()
          .text(e.CONCEPTO.view())
          .text(e.DESCRIPCION.view())
          .text(e.EMPLEADO.view())
          .text(e.APENMB.view())
          .number("n015", e.HORAS)
          .number("n015", e.DEVENG)
          .number("n015", e.DEDUCC)
          .number("n015", e.NETO);
      AddLine();
    }
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // Eight titles, matched by position with the calls in EmitEntry.
    static const std::vector<ExportColumn> columns = {
        {"CONCEPTO", "@s20"}, {"DESCRIPCION", "@s30"}, {"EMPLEADO", "@s20"}, {"APENMB", "@s30"},
        {"HORAS", "@n10.2"},  {"DEVENG", "@n10.2"},    {"DEDUCC", "@n10.2"}, {"NETO", "@n10.2"}};
    Export().FillExportColumns(columns, "Concepto Empleado Resumido", "0");
  }
};

// WEL:ACU650 routes Resumido with Empleado to this name, so it must stay equal to the one in that
// table.
const ProcedureRegistration registration{"WEL:ACU650RR", [](std::string_view) { ACU650RR().Run(); }};

}  // namespace
}  // namespace zelk
