// Amounts held as DECIMALs are summed and shown by their units; a variable that can only give its
// text must come out the same, byte for byte, on every page.
#include <gtest/gtest.h>

#include "rt/decimal.h"
#include "rt/report/pages.h"
#include "rt/report/report.h"
#include "rt/report/wmf.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

// A detail with a decimal and a REAL; group footers with their sums and the last decimal printed
// (a held value); a page footer with running sums.
constexpr const char* kLayout = R"({
  "at": [500, 1000, 7500, 2000],
  "font": {"face": "Arial", "size": 8},
  "breaks": [{"name": "?EMPLEADO", "on": "ACU:EMPLEADO"}],
  "bands": [
    {"kind": "detail", "name": "?DETAIL1", "at": [null, null, null, 200], "controls": [
      {"type": "string", "use": "ACU:EMPLEADO", "picture": "s6", "at": [0, 0, 800, 180]},
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-12.2", "at": [900, 0, 1200, 180]},
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-9", "at": [2200, 0, 1000, 180]},
      {"type": "string", "use": "ACU:HORAS", "picture": "n-7.2", "at": [3300, 0, 800, 180]}]},
    {"kind": "group_footer", "break": "?EMPLEADO", "at": [null, null, null, 200], "controls": [
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-12.2", "at": [900, 0, 1200, 180]},
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-14.2", "at": [2200, 0, 1000, 180], "total": {"kind": "sum"}},
      {"type": "string", "use": "ACU:HORAS", "picture": "n-7.2", "at": [3300, 0, 800, 180], "total": {"kind": "sum"}}]},
    {"kind": "page_footer", "at": [500, 3100, 7500, 200], "controls": [
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-16.2", "at": [2200, 0, 1000, 180], "total": {"kind": "sum", "reset": "never"}},
      {"type": "string", "use": "LOC:DEVENGA", "picture": "n-9", "at": [3300, 0, 1000, 180], "total": {"kind": "sum", "reset": "page"}}]}
  ]})";

// The decimal as a variable that cannot tell its units: only its text and REAL.
class TextOnly final : public Variable {
 public:
  explicit TextOnly(Variable& v) : v_(v) {}
  VarInfo info() const override { return v_.info(); }
  std::string text() const override { return v_.text(); }
  bool set_text(std::string_view s) override { return v_.set_text(s); }
  double real() const override { return v_.real(); }
  void set_real(double d) override { v_.set_real(d); }

 private:
  Variable& v_;
};

using Money = rt::Decimal<11, 2>;

struct Printed {
  std::vector<std::string> pages;  // the bytes of each page file
  std::string last_footer_sum;     // the running sum the last page shows
};

Printed print_rows(bool units) {
  ReportLayout layout;
  EXPECT_TRUE(parse_report(kLayout, layout));
  rt::CString<7> employee;
  Money devenga;
  double horas = 0;
  rt::VarRef<Money> devenga_var(devenga);
  TextOnly devenga_text(devenga_var);
  rt::Bindings b;
  b.bind_value("ACU:EMPLEADO", employee);
  b.bind_value("ACU:HORAS", horas);
  b.bind("LOC:DEVENGA", units ? static_cast<Variable*>(&devenga_var) : &devenga_text);
  test::ScratchDir dir;
  ReportOptions o;
  o.page_folder = dir.path();
  Report rpt;
  EXPECT_TRUE(rpt.open(layout, b, o));
  // Positive and negative amounts, cents that carry, hours at three decimals that round.
  for (int i = 0; i < 240; ++i) {
    employee = "E" + std::to_string(i / 7);
    devenga = Money::from_units((i % 3 == 0 ? -1 : 1) * (static_cast<__int128>(i) * 123457 % 10000007));
    horas = (i % 5 == 0 ? -0.005 : 0.125) * (i + 1);
    EXPECT_TRUE(rpt.print("?DETAIL1"));
  }
  EXPECT_TRUE(rpt.finish());
  Printed run;
  for (std::size_t n = 1; n <= rpt.pages().size(); ++n) {
    std::vector<std::uint8_t> bytes;
    Status s;
    EXPECT_TRUE(read_stored_page(rpt.pages().file(n), bytes, s) && s) << n;
    run.pages.emplace_back(bytes.begin(), bytes.end());
  }
  WmfPage last;
  EXPECT_TRUE(read_wmf_file(rpt.pages().file(rpt.pages().size()), last));
  const std::vector<std::string> texts = last.texts();
  if (texts.size() >= 2) run.last_footer_sum = texts[texts.size() - 2];
  return run;
}

TEST(DecimalTotals, SummedAndShownByUnitsAsByTheirText) {
  const Printed by_units = print_rows(true);
  const Printed by_text = print_rows(false);
  ASSERT_GT(by_units.pages.size(), 3u);
  ASSERT_EQ(by_units.pages.size(), by_text.pages.size());
  for (std::size_t n = 0; n < by_units.pages.size(); ++n)
    EXPECT_TRUE(by_units.pages[n] == by_text.pages[n]) << "page " << n + 1;

  // And the sum is the exact one.
  rt::Decimal<31, 2> sum;
  for (int i = 0; i < 240; ++i)
    sum += Money::from_units((i % 3 == 0 ? -1 : 1) * (static_cast<__int128>(i) * 123457 % 10000007));
  EXPECT_EQ(by_units.last_footer_sum, sum.fixed_text());
}

}  // namespace
}  // namespace rt::report
