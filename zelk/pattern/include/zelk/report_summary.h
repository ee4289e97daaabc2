// What the accumulated-value reports share beyond the frame: the period row of the chosen
// payroll, the header date text, the period-range SQL fragment, the visibility check, the money
// split of a row, and the summary queue of the summarised reports with AccumulateSummary and
// EmitSummaryRows.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/data/fetch_memo.h"
#include "rt/decimal.h"
#include "rt/queue.h"
#include "rt/record.h"
#include "vord55/tables_payroll.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"

namespace zelk {

// How a report keys the chosen payroll's calendar: the accumulated-value reports upper-case
// GLO:TIPO_NOM / GLO:CLASE_NOM, the cost-centre reports take them as they stand.
enum class PayrollKey { Upper, AsStored };

// Reads the CPR row of the current ACU row's own payroll and period; a missing row leaves the
// buffer cleared.
void read_row_period();
// The same through the run's memo of the periods it read.
void read_row_period(rt::data::FetchMemo<vord55::CPR_Record>& periods);

// Reads the CPR row of GLO:TIPO_NOM / GLO:CLASE_NOM (clipped) for a period; a missing row leaves
// the buffer cleared and answers false.
bool read_period(std::string_view ano, std::string_view mes, std::string_view prd,
                 PayrollKey payroll = PayrollKey::Upper);
// The same through the run's memo of the periods read (a report that reads the period per row).
bool read_period(std::string_view ano, std::string_view mes, std::string_view prd,
                 rt::data::FetchMemo<vord55::CPR_Record>& periods, PayrollKey payroll = PayrollKey::Upper);

// "Desde <first day of the from-period> Hasta <last day of the to-period>" ("d6."; a missing
// period shows no date). Leaves CPR holding the to-period (or cleared).
std::string period_range_text(PayrollKey payroll = PayrollKey::Upper);

// " ACU.ANO p ACU.MES p ACU.PERIODO   >= 'from' AND  ACU.ANO p ... <= 'to'" over the period
// globals, p being the concatenation operator.
std::string acu_period_range(const std::string& p);

// The period globals under the names the filters use ("glo:ano_d" .. "glo:Prd_h"); the last one
// as the report spells it.
void bind_period_names(rt::Bindings& names, std::string_view last_period = "glo:Prd_h");
// The cost-centre range under its filter names, "glo:ccosto_d" and "glo:Ccosto_h".
void bind_cost_centre_names(rt::Bindings& names);

// The process view over the concepts, in code order, with progress along the concept.
ReportDriver ConceptViewDriver();

// The database's concatenation operator; when the driver has none, the stop box and false.
bool concat_operator(std::string& p);

// ACU:ANO & ACU:MES & ACU:PERIODO & ACU:CONCEPTO & ACU:EMPLEADO, the progress text of a row.
std::string acu_row_text();

// The employee's display name: surname, a blank and name, cut to 35 characters.
std::string EmployeeDisplayName(std::string_view apellido, std::string_view nombre);

// GLO:SINNOM 0 and the row of another payroll type or class.
bool other_payroll();

// The chosen payroll as a row loop asks for it: GLO:SINNOM, GLO:TIPO_NOM and GLO:CLASE_NOM read
// once, for a loop that sets none of them, and the calendar's key made from them once.
class RunPayroll {
 public:
  explicit RunPayroll(PayrollKey key = PayrollKey::Upper);
  // other_payroll() for the row `acu`.
  bool other(const vord55::ACU_Record& acu) const;
  // read_period(ano, mes, prd, periods, key) into `cpr`, CPR's buffer. Rows take the periods in
  // the same order for one employee after another: the period that followed last time is
  // looked at first, before the memo.
  bool read_period(vord55::CPR_Record& cpr, std::string_view ano, std::string_view mes, std::string_view prd,
                   rt::data::FetchMemo<vord55::CPR_Record>& periods);

 private:
  struct Period {
    std::string ano, mes, prd;
    bool found;
    vord55::CPR_Record record;
  };
  bool every_payroll_;
  std::string tipo_, clase_;          // as stored
  std::string key_tipo_, key_clase_;  // as the calendar is keyed
  std::vector<Period> periods_;       // the answers settled so far, in the order first asked
  std::size_t last_ = 0;              // the one given last
};

// KEP:SELFSV cleared, its employee and concept slots set (and its cost-centre slot, 19, when the
// report gives one), then O_VERSELFSV(0, mode): false when the user may not see the row.
bool row_visible(std::string_view employee, std::string_view concept_code, int mode,
                 std::string_view cost_centre = {});

// The grouping rule of the cost-centre reports. `read_grouping_line` reads the CAD line of the
// chosen grouping (the first four characters of GLO:AGRUP_CPT_D) and the concept: false, and the
// buffer cleared, when the concept is not in the grouping. `apply_grouping_line` values a row
// under the line in the buffer: a sign other than "+" (its one character, a blank too) negates
// the value and never the hours; a percentage above 0 scales value and hours. The value is
// changed where it lies (the row's record buffer, for this row only); the hours come back.
bool read_grouping_line(std::string_view concept_code);
double apply_grouping_line(rt::REAL& valor, double horas);

// KEP:SELFSV cleared, one code in its slot (1 employee, 3 concept, 8 area, 18 department, 19 cost
// centre), then O_VERSELFSV(0, 0): false when the user may not see the row.
bool code_visible(int slot, std::string_view code);

// Earning when the concept's type is "1", deduction otherwise; the net is their difference.
template <int P1, int P2, int P3>
void split_value(std::string_view concept_type, double value, rt::Decimal<P1, 2>& devenga,
                 rt::Decimal<P2, 2>& deduce, rt::Decimal<P3, 2>& neto) {
  devenga = 0;
  deduce = 0;
  if (concept_type == "1")
    devenga = value;
  else
    deduce = value;
  neto = rt::Decimal<P3, 2>(devenga - deduce);
}

// The same for reports that keep their amounts as REAL.
inline void split_value(std::string_view concept_type, double value, rt::REAL& devenga, rt::REAL& deduce,
                        rt::REAL& neto) {
  devenga = concept_type == "1" ? value : 0;
  deduce = concept_type == "1" ? 0 : value;
  neto = devenga - deduce;
}

// The four sums a summary entry ends with, from the current row.
struct SummaryValues {
  double horas = 0, deveng = 0, deducc = 0, neto = 0;
};

// Every field of the queue's buffer under its name ("QLOC:ANO"), for the layout; `keep` holds
// the variables as long as the bindings are used.
template <class R>
void bind_queue_fields(rt::Bindings& vars, rt::Queue<R>& q,
                       std::vector<std::unique_ptr<rt::FieldVar>>& keep) {
  for (const rt::FieldDesc& f : R::layout().fields()) {
    keep.push_back(std::make_unique<rt::FieldVar>(f, &q.buffer));
    vars.bind(f.name, keep.back().get());
  }
}

// The entry of the row's key: inserted at its place in key order with its descriptive fields
// from this first row, or its sums increased. `set_key` fills the key fields of the cleared
// buffer, `describe` the descriptive ones. An entry without a NETO field keeps no net.
template <class R, class SetKey, class Describe>
void AccumulateSummary(rt::Queue<R>& q, const rt::Key<R>& key, SetKey set_key, Describe describe,
                       const SummaryValues& v) {
  constexpr bool has_net = requires(R r) { r.NETO; };
  q.clear();
  set_key(q.buffer);
  if (q.get(key)) {
    q.buffer.HORAS += v.horas;
    q.buffer.DEVENG += v.deveng;
    q.buffer.DEDUCC += v.deducc;
    if constexpr (has_net) q.buffer.NETO += v.neto;
    q.put();
    return;
  }
  describe(q.buffer);
  q.buffer.HORAS = v.horas;
  q.buffer.DEVENG = v.deveng;
  q.buffer.DEDUCC = v.deducc;
  if constexpr (has_net) q.buffer.NETO = v.neto;
  q.add_sorted(key);
}

// Every entry in queue order into the buffer, then `emit` (its export row and LineFile line);
// an entry that cannot be read is passed over. The queue stays as it is.
template <class R, class Emit>
std::size_t EmitSummaryRows(rt::Queue<R>& q, Emit emit) {
  std::size_t emitted = 0;
  const std::size_t n = q.records();
  for (std::size_t pos = 1; pos <= n; ++pos) {
    if (!q.get(pos)) continue;
    emit(q.buffer);
    ++emitted;
  }
  return emitted;
}

// The accumulated-value reports: by default one pass (the ACU and VSV relations, the other
// files through their managers); the money locals, the header date text and the in-kind
// setting.
class AccumulatedReport : public StandardReport {
 protected:
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE, LOC_NETO;
  rt::CString<41> LOC_STRING;
  InKindRule in_kind;

  void BindLocals(rt::Bindings& vars) override;
  rt::data::Status OpenFiles() override;
  void CloseFiles() override;
  void SetUp() override;
  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override;

  // The employees of the chosen payroll in GLO:DESDE..GLO:HASTA in code order and, for each
  // (GLO:APENMB set), its accumulated rows in the period range: `row` for each row, false to
  // stop the run. A refused employee statement shows itself in the stop box; `rows_refused` is
  // the rows statement's form.
  void EmployeeLoop(const SqlOptions& rows_refused, const std::function<bool()>& row);
  // The money split of the current ACU row by the type of the concept in CPT.
  void split_row();
  // CPT read by the row's concept; a missing concept leaves the buffer cleared.
  static void read_concept();
  // The row's values for AccumulateSummary.
  SummaryValues row_values() const;
  // The end of the closing line after the entry's texts: the entry's four sums ("n015.2"), then
  // ACU:HORAS ("n015.2") and the money locals ("n015") as the loops left them; then written.
  void ClosingLineSums(LineBuilder& line, const SummaryValues& entry);
};

// The summary reports over the concepts: the process view over every concept, ACU's relation
// opened alone, CPR and NOM put to use, the period names for filters.
class ConceptSummaryReport : public AccumulatedReport {
 protected:
  void BindFilterNames(rt::Bindings& names) override { bind_period_names(names); }
  rt::data::Status OpenFiles() override;
  void CloseFiles() override;
  ReportDriver Driver() override { return ConceptViewDriver(); }
  // Every concept: no concept range is asked in this mode.
  bool BuildFilter(std::string&, std::string&) override { return false; }
};

// A report of the Base family with its summary queue QLOC of entries R, whose fields the layout
// sees by name.
template <class R, class Base = AccumulatedReport>
class WithSummaryQueue : public Base {
 protected:
  rt::Queue<R> QLOC;

  void BindLocals(rt::Bindings& vars) override {
    Base::BindLocals(vars);
    bind_queue_fields(vars, QLOC, qloc_vars_);
  }

 private:
  std::vector<std::unique_ptr<rt::FieldVar>> qloc_vars_;
};

}  // namespace zelk
