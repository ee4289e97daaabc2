// WEL:ACU630SR: one line per employee of an employee range with the salary per hour and the sums
// of every accumulated row in the period range, whatever its concept, payroll type or class.
#include "employee_range_summary.h"
#include "rt/decimal.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<21> EMPLEADO;
  rt::String<30> APENMB;
  rt::REAL SALARIO = 0;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QLOC",
        {RT_F(EMPLEADO), RT_F(APENMB), RT_F(SALARIO), RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

const rt::Key<QLOC_t>& qloc_key() {
  static const rt::Key<QLOC_t> key{&QLOC_t::EMPLEADO};
  return key;
}

class ACU630SR final : public EmployeeRangeSummaryQueue<QLOC_t> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu630sr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU630SR"; }
  std::string_view Module() const override { return "ZELK055"; }

 private:
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE;
  rt::Decimal<13, 2> LOC_NETO;

  int LogoControl() const override { return 2; }

  const EmployeeRangeShape& Shape() const override {
    // The concept range is not asked: every concept of the period range counts.
    static const EmployeeRangeShape shape{
        .concept_range = false,
        .order = " ORDER BY ACU.EMPLEADO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO",
        .period_names = true,
        .date_line = true,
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
    LOC_DEVENGA = LOC_DEDUCE = 0;
    LOC_NETO = 0;
  }

  // No payroll test: every row of the employee in the period range counts.
  bool Accepts() override { return !in_kind.excludes(ACU.CONCEPTO.view()); }

  // The value is taken to the nearer hundredth (half away from zero).
  SummaryValues ValueRow() override {
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    return {ACU.HORAS, LOC_DEVENGA.to_real(), LOC_DEDUCE.to_real(), LOC_NETO.to_real()};
  }

  void Accumulate(const SummaryValues& v) override {
    AccumulateSummary(
        QLOC, qloc_key(), [](QLOC_t& q) { q.EMPLEADO = ACU.EMPLEADO.view(); },
        [this](QLOC_t& q) {
          q.APENMB = EntryName();
          q.SALARIO = LOC_SALARIO;
        },
        v);
  }

  void EmitEntry(const QLOC_t& e) override {
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.EMPLEADO.view())
                              .text(e.APENMB.view())
                              .number(e.SALARIO)
                              .number(e.HORAS)
                              .number(e.DEVENG)
                              .number(e.DEDUCC)
                              .number(e.NETO));
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    Line()
        .text(e.EMPLEADO.view())
        .text(e.APENMB.view())
        .number("n015", e.SALARIO)
        .number("n015", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"},   {"NOMBRE", "@s30"},      {"SALARIO", "@n12"}, {"HORAS", "@n10.2"},
        {"DEVENGADOS", "@n12"}, {"DEDUCCIONES", "@n12"}, {"NETO", "@n12"}};
    Export().FillExportColumns(columns, "Reporte Empleado Sumario");
  }
};

const ProcedureRegistration registration{"WEL:ACU630SR", [](std::string_view) { ACU630SR().Run(); }};

}  // namespace
}  // namespace zelk
