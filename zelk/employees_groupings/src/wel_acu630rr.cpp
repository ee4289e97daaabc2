// WEL:ACU630RR: accumulated values of an employee range between two payroll periods, summarised
// by concept within each employee, with the employee's salary per hour. The amounts are REAL. A
// concept paid in kind ("Especie" "B") can be kept off the report by "ZELK:FILTRAESPECIES".
#include "employee_range_summary.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// Sums accumulated payroll rows into one entry per employee and concept, then writes each entry to
// the export and, when asked for, to a line file. For a row that Accepts lets through, ValueRow
// splits the value into amounts and Accumulate adds them to the QLOC queue; EmitEntry later writes
// the finished entries and AfterEntries a closing line. The amounts of the last accepted row stay
// in the class fields, and that closing line reads them. The base class drives these steps.
struct QLOC_t {
  using Self = QLOC_t;
  rt::CString<21> EMPLEADO;
  rt::String<30> APENMB;
  rt::REAL SALARIO = 0;
  rt::CString<5> CONCEPTO;
  rt::String<30> DESCRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{"QLOC",
                                    {RT_F(EMPLEADO), RT_F(APENMB), RT_F(SALARIO), RT_F(CONCEPTO),
                                     RT_F(DESCRIPCION), RT_F(HORAS), RT_F(DEVENG), RT_F(DEDUCC), RT_F(NETO)}};
    return l;
  }
};

const rt::Key<QLOC_t>& qloc_key() {
  // Employee and concept together identify an entry, so rows that differ only in their period are
  // added into the same one.
  static const rt::Key<QLOC_t> key{&QLOC_t::EMPLEADO, &QLOC_t::CONCEPTO};
  return key;
}

class ACU630RR final : public EmployeeRangeSummaryQueue<QLOC_t> {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu630rr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU630RR"; }
  std::string_view Module() const override { return "ZELK053"; }

 private:
  rt::REAL LOC_DEVENGA = 0, LOC_DEDUCE = 0, LOC_NETO = 0;
  // Read once in SetUp and tested for each row, so a change of the setting takes effect at the
  // next run.
  rt::String<255> LOC_FiltraEspecies;
  rt::String<4> LOC_Especie;

  int LogoControl() const override { return 2; }
  bool CancelButtonRights() const override { return true; }

  const EmployeeRangeShape& Shape() const override {
    static const EmployeeRangeShape shape{
        .concept_range = true,
        .order = " ORDER BY ACU.EMPLEADO,ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO",
        .period_names = false,
        .date_line = true};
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
    LOC_Especie.clear();
    // Falls back to "N", which leaves the filter off; only "S", in either case, turns it on.
    LOC_FiltraEspecies =
        pasko::LEERVSV("ZELK:FILTRAESPECIES", 0, "Visualizar Concepto en Reporte Acum_Emp entre Rangos",
                       "Alfanumerica", "N");
  }

  // A row must pass every test. The "Especie" variable is read only when the filter is on: with
  // the setting "s" a concept marked "b" is refused, while with "N" the mark is not looked at.
  bool Accepts() override {
    if (OtherPayrollThanEmployee()) return false;
    if (rt::upper(LOC_FiltraEspecies.clip()) == "S") {
      LOC_Especie = in_kind.concept_variable(ACU.CONCEPTO.view(), "Especie");
      if (rt::upper(LOC_Especie.clip()) == "B") return false;
    }
    // Applies whether the filter above is on or off.
    return !in_kind.excludes(ACU.CONCEPTO.view());
  }

  SummaryValues ValueRow() override {
    // Overwrites the three fields for each accepted row; the sums are kept in the queue, not here.
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    return {ACU.HORAS, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO};
  }

  void Accumulate(const SummaryValues& v) override {
    // The first function sets the key that finds the entry, the second the name, salary and
    // description that go with it. Keep key fields out of the second, or the entry would no longer
    // match the key it was found by.
    AccumulateSummary(
        QLOC, qloc_key(),
        [](QLOC_t& q) {
          q.EMPLEADO = ACU.EMPLEADO.view();
          // Taken from CPT and not from the row, so CPT must already hold this row's concept when
          // Accumulate runs.
          q.CONCEPTO = CPT.CONCEPTO.view();
        },
        [this](QLOC_t& q) {
          q.APENMB = EntryName();
          q.SALARIO = LOC_SALARIO;
          q.DESCRIPCION = CPT.DESCRIPCION.view();
        },
        v);
  }

  void EmitEntry(const QLOC_t& e) override {
    // The export row is added before the line-file test, so the export is complete even when no
    // file is written.
    Export().AddExportRow(ExportQueues::Row()
                              .text(e.EMPLEADO.view())
                              .text(e.APENMB.view())
                              .number(e.SALARIO)
                              .text(e.CONCEPTO.view())
                              .text(e.DESCRIPCION.view())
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
        .text(e.CONCEPTO.view())
        .text(e.DESCRIPCION.view())
        .number("n015", e.HORAS)
        .number("n015", e.DEVENG)
        .number("n015", e.DEDUCC)
        .number("n015", e.NETO);
    AddLine();
  }

  // The last entry read (blank when there was none), the hours of the last visible row read and
  // the amounts of the last accepted row, as the users' files expect them.
  void AfterEntries() override {
    if (!WritesLineFile()) return;
    const QLOC_t& q = QLOC.buffer;
    // This line has its own field order, unlike the entry lines, and the net amount comes first.
    // Whatever reads the file depends on these positions.
    Line()
        .number("n015.2", q.NETO)
        .text(q.EMPLEADO.view())
        .text(q.APENMB.view())
        .number("n015.2", last_horas_)
        .number("n015", LOC_DEVENGA)
        .number("n015", LOC_DEDUCE)
        .number("n015", LOC_NETO)
        .number("n015.2", q.DEDUCC)
        .number("n015.2", q.DEVENG)
        .number("n015.2", q.HORAS)
        .text(q.DESCRIPCION.view())
        .number("n015.2", q.SALARIO)
        .text(q.CONCEPTO.view());
    AddLine();
  }

  void FillExportColumns() override {
    // Nine columns, paired by position with the values EmitEntry adds.
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"},  {"NOMBRE", "@s30"},      {"SALARIO", "@n10.2"},
        {"CONCEPTO", "@s20"},  {"DESCRIPCION", "@s30"}, {"HORAS", "@n10.2"},
        {"DEVENGA", "@n10.2"}, {"DEDUCE", "@n10.2"},    {"NETO", "@n10.2"}};
    Export().FillExportColumns(columns, "Reporte Empleado Concepto Resumido ");
  }
};

const ProcedureRegistration registration{"WEL:ACU630RR", [](std::string_view) { ACU630RR().Run(); }};

}  // namespace
}  // namespace zelk
