// WEL:ACU631RR: accumulated values of an employee range between two payroll periods, summarised
// by payroll period within each employee, with the employee's salary per hour. The rows come
// concept by concept, so the page may show a period more than once; the summary queue holds one
// entry per employee and period.
#include "employee_range_summary.h"
#include "rt/decimal.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// Builds a summary of payroll amounts with one queue entry per employee and payroll period, then
// writes the entries to the export and, when one is wanted, to the LineFile. A row must pass
// Accepts; ValueRow then splits its amount into earnings, deductions and net, and Accumulate adds
// these to the entry that qloc_key identifies. EmitEntry works only from what those steps stored
// in the entry. The base class calls these overrides, and the amounts travel between them as
// SummaryValues.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<21> EMPLEADO;
  rt::String<30> APENMB;
  rt::String<4> ANO;
  rt::String<2> MES, PERIODO;
  rt::String<40> DESCRIPCION;
  rt::LONG F_INI = 0, F_FIN = 0;
  rt::REAL SALARIO = 0;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC",
        {RT_F(EMPLEADO), RT_F(APENMB), RT_F(ANO), RT_F(MES), RT_F(PERIODO), RT_F(DESCRIPCION), RT_F(F_INI),
         RT_F(F_FIN), RT_F(SALARIO), RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// Year, month and period are all needed to keep periods apart: 2023/12/02 and 2024/12/02 differ
// only in ANO. Payroll type and class are not in the key, so rows of two payrolls for the same
// employee and period would share an entry.
const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::EMPLEADO, &QLOC_t::ANO, &QLOC_t::MES, &QLOC_t::PERIODO};
  return key;
}

class ACU631RR final : public EmployeeRangeSummaryQueue<QLOC_t> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu631rr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU631RR"; }
  std::string_view Module() const override { return "ZELK054"; }

 private:
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;

  int LogoControl() const override { return 2; }

  const EmployeeRangeShape& Shape() const override {
    // Concept comes first in this order, so an employee's period returns under each concept it
    // has; entries must therefore be found by key, not by comparing with the previous row.
    static const EmployeeRangeShape shape{.concept_range = true,
                                          .order = " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO",
                                          .period_names = true,
                                          .date_line = false,
                                          .count_hidden = false};
    return shape;
  }

  void BindLocals(rt::Bindings& vars) override {
    EmployeeRangeSummary::BindLocals(vars);
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
  }

  void SetUp() override {
    EmployeeRangeSummary::SetUp();
    LOC_DEVENGA = LOC_DEDUCE = LOC_NETO = 0;
  }

  bool Accepts() override { return !in_kind.excludes(ACU.CONCEPTO.view()) && !OtherPayrollThanEmployee(); }

  void ReadRowRecords() override { ReadRowPeriod(); }

  // The value is taken to the nearer hundredth (half away from zero).
  SummaryValues ValueRow() override {
    // Must run before the return, which reads the three locals filled here. Rounding happens per
    // row, before summing: two rows of 0.125 become 0.13 each and add up to 0.26, not 0.25.
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    return {ACU.HORAS, LOC_DEVENGA.to_real(), LOC_DEDUCE.to_real(), LOC_NETO.to_real()};
  }

  void Accumulate(const SummaryValues& v) override {
    // The first function sets exactly the fields of qloc_key; the second supplies fields that
    // follow from that employee and period. CPR must already hold the row's period, which is the
    // job of ReadRowRecords. Neither function touches the sums, which come in through v.
    AccumulateSummary(
        QLOC, qloc_key(),
        [](QLOC_t& q) {
          q.EMPLEADO = ACU.EMPLEADO.view();
          q.ANO = ACU.ANO.view();
          q.MES = ACU.MES.view();
          q.PERIODO = ACU.PERIODO.view();
        },
        [this](QLOC_t& q) {
          q.APENMB = EntryName();
          q.SALARIO = LOC_SALARIO;
          q.DESCRIPCION = CPR.DESCRIPCION.view();
          q.F_INI = CPR.F_INI;
          q.F_FIN = CPR.F_FIN;
        },
        v);
  }

  void EmitEntry(const QLOC_t& e) override {
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.EMPLEADO.view())
                              .text(e.APENMB.view())
                              .number(e.SALARIO)
                              .text(e.ANO.view())
                              .text(e.MES.view())
                              .text(e.PERIODO.view())
                              .text(e.DESCRIPCION.view())
                              .date(e.F_INI)
                              .date(e.F_FIN)
                              .number(e.HORAS)
                              .number(e.DEVENG)
                              .number(e.DEDUCC)
                              .number(e.NETO));
    ASC4().record().clear();
    // The export row has already been added at this point, so it does not depend on a LineFile
    // being written.
    if (!WritesLineFile()) return;
    Line()
        .text(e.EMPLEADO.view())
        .text(e.APENMB.view())
        .number("n015", e.SALARIO)
        .text(e.ANO.view())
        .text(e.MES.view())
        .text(e.PERIODO.view())
        .text(e.DESCRIPCION.view())
        .date(e.F_INI)
        .date(e.F_FIN)
        .number("n015", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }

  void FillExportColumns() override {
    // Columns pair with the export fields of EmitEntry by position, so a field added or moved
    // there needs the same change here.
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"}, {"NOMBRE", "@s30"},  {"SALARIO", "@n12"},     {"ANO", "@s4"},
        {"MES", "@s2"},       {"PERIODO", "@s2"},  {"DESCRIPCION", "@s40"}, {"F_INI", "@D6."},
        {"F_FIN", "@D6."},    {"HORAS", "@n10.2"}, {"DEVENGADOS", "@n12"},  {"DEDUCCIONES", "@n12"},
        {"NETO", "@n12"}};
    Export().FillExportColumns(columns, "Reporte Empleado Periodo Resumido Entre Rangos ");
  }
};

const ProcedureRegistration registration{"WEL:ACU631RR", [](std::string_view) { ACU631RR().Run(); }};

}  // namespace
}  // namespace zelk
