/*
 * Finds the calendar dates that a range of payroll months covers and writes them as a header text.
 * Each end of the range is one statement over CPR whose rows pass through the shared CPR buffer,
 * which is cleared afterwards.
 */
#include "zelk/month_range.h"

#include <cctype>

#include "pasko/pasko.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "vord55/vord55.h"

namespace zelk {

std::string two_digit_month(std::string_view mes) {
  std::string m = rt::clip(rt::trim_left(mes));
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  // "3" becomes "03"; "12", a blank or any other text passes through with only its outer blanks
  // removed.
  if (m.size() == 1 && digit(m[0])) return "0" + m;
  return m;
}

namespace {

// Every calendar row of one month, of every payroll; `row` sees each in the CPR buffer.
template <class Row>
bool month_periods(std::string_view ano, std::string_view mes, const std::string& p,
                   const SqlOptions& refused, Row row) {
  using namespace vord55;
  const std::string sql = "SELECT * FROM CPR  WHERE  CPR.ANO " + p +
                          " CPR.MES = " + pasko::FNSQLFMT(rt::clip(ano) + two_digit_month(mes)) +
                          " ORDER BY CPR.ANO,CPR.MES,CPR.PERIODO";
  if (!run_sql(Access_CPR, sql, refused)) return false;
  while (Access_CPR.next() == rt::data::Step::Row) row();
  return true;
}

}  // namespace

bool month_range_dates(std::string_view ano_d, std::string_view mes_d, std::string_view ano_h,
                       std::string_view mes_h, const std::string& p, MonthRangeDates& out,
                       const SqlOptions& refused) {
  using vord55::CPR;
  out = {};
  bool ok = month_periods(ano_d, mes_d, p, refused, [&] {
    // Zero stands for no date, both in the row and in the result so far, so it must not win the
    // minimum. The maximum below needs no such test.
    if (CPR.F_INI != 0 && (out.first_day == 0 || CPR.F_INI < out.first_day)) out.first_day = CPR.F_INI;
  });
  // The call stands before "&& ok" so that the last month is still read when the statement for the
  // first was refused.
  ok = month_periods(ano_h, mes_h, p, refused,
                     [&] {
                       if (CPR.F_FIN > out.last_day) out.last_day = CPR.F_FIN;
                     }) &&
       ok;
  vord55::Access_CPR.clear();
  return ok;
}

std::string month_range_text(const MonthRangeDates& d) {
  auto day = [](rt::LONG n) { return n == 0 ? std::string() : rt::format_picture("d6.", n); };
  return "Desde " + day(d.first_day) + " Hasta " + day(d.last_day);
}

}  // namespace zelk
