// The month columns of the monthly statistics: the first month, the calendar dates of the run,
// QPER, and the trace level of a run.
#include "zelk/monthly_statistics.h"

#include "pasko/pasko.h"
#include "rt/date.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/month_range.h"
#include "zelk/report_summary.h"
#include "zelk/run_log.h"

namespace zelk {

namespace {

constexpr const char* kMonthNames[] = {"ENE ", "FEB ", "MAR ", "ABR ", "MAY ", "JUN ",
                                       "JUL ", "AGO ", "SEP ", "OCT ", "NOV ", "DIC "};

// Blank or unreadable text counts as 0, and decimals are dropped.
long whole(std::string_view text) {
  return static_cast<long>(rt::parse_number(rt::clip(rt::trim_left(text))).value_or(0));
}

thread_local MonthlyRunTrace* run_trace = nullptr;

}  // namespace

bool FirstMonth(std::string_view anofin, std::string_view mesfin, long months, std::string& anoini,
                std::string& mesini) {
  if (rt::clip(anofin).empty() || months < 1 || months > kMonthColumns) return false;
  long y = whole(anofin);
  // The cut-off month is itself one of the months: 6 months ending in March 2019 give 3 - 6 + 1 =
  // -2, then 10 of 2018. One step back of a year is enough, since 13 months ending in January give
  // -11, which becomes 1.
  long f = whole(mesfin) - months + 1;
  if (f <= 0) {
    f += 12;
    y -= 1;
  }
  anoini = rt::format_picture("n04", static_cast<double>(y));
  mesini = rt::format_picture("n02", static_cast<double>(f));
  return true;
}

void ComputeFirstMonth() {
  std::string ano, mes;
  // When the cut-off or the number of months is not usable, GLO:ANOINI and GLO:MESINI keep their
  // earlier values.
  if (!FirstMonth(GLO_ANOFIN.get().view(), GLO_MESFIN.get().view(), GLO_NROMESES.get(), ano, mes)) return;
  GLO_ANOINI = ano;
  GLO_MESINI = mes;
}

bool ComputePeriodDates(bool trace) {
  std::string p;
  if (!concat_operator(p)) return false;
  MonthRangeDates dates;
  if (!month_range_dates(GLO_ANOINI.get().view(), GLO_MESINI.get().view(), GLO_ANOFIN.get().view(),
                         GLO_MESFIN.get().view(), p, dates, {RefusalText::Number, true, {}}))
    return false;
  // A month without calendar rows is taken whole, so that no employee starts beyond the data.
  if (dates.first_day == 0)
    dates.first_day = rt::date_from_ymd(static_cast<int>(whole(GLO_ANOINI.get().view())),
                                        static_cast<int>(whole(GLO_MESINI.get().view())), 1);
  if (dates.last_day == 0) {
    const int y = static_cast<int>(whole(GLO_ANOFIN.get().view())),
              m = static_cast<int>(whole(GLO_MESFIN.get().view()));
    // The last day is the day before the next month's first, which settles month lengths and leap
    // years: for February 2020, 1 March less one day is the 29th. December moves on to January of
    // the next year.
    const rt::LONG next = m == 12 ? rt::date_from_ymd(y + 1, 1, 1) : rt::date_from_ymd(y, m + 1, 1);
    dates.last_day = next == 0 ? 0 : next - 1;
  }
  vord55::GLO_F_INICIAL = dates.first_day;
  vord55::GLO_F_FINAL = dates.last_day;
  if (trace)
    AppendRunLog(" FECHA INICIAL " + RunLogDate(dates.first_day) + " FECHA FINAL " +
                 RunLogDate(dates.last_day));
  return true;
}

void FillMonthColumns(std::string_view anoini, std::string_view mesini, long months, bool trace) {
  long j = whole(mesini), k = whole(anoini);
  QPER.clear();
  // The cap keeps the fourteenth column free for the total.
  if (months > kMonthColumns) months = kMonthColumns;
  for (long i = 1; i <= months; ++i) {
    QPER_Entry e;
    e.PERIODO =
        rt::format_picture("N4", static_cast<double>(k)) + rt::format_picture("N02", static_cast<double>(j));
    // A month outside 1 to 12 gets a blank heading instead of reading past the table of names.
    e.MES = j >= 1 && j <= 12 ? kMonthNames[j - 1] + std::to_string(k) : std::string();
    QPER.set(static_cast<std::size_t>(i), e);
    if (trace)
      AppendRunLog(" I# " + std::to_string(i) + " MES# " + std::to_string(j) + " ANO# " + std::to_string(k) +
                   " QPER:MES[I#] " + e.MES.clip() + " QPER:PERIODO[I#] " + e.PERIODO.clip());
    // Starting at November 2018, the periods run 201811, 201812, 201901.
    if (++j > 12) {
      j = 1;
      ++k;
    }
  }
  QPER_Entry total = QPER.get(14);
  total.MES = "TOTALES";
  QPER.set(14, total);
  if (trace)
    AppendRunLog(" I#  MES#  ANO#  QPER:MES[I#] " + total.MES.clip() + " QPER:PERIODO[I#] " +
                 QPER.get(static_cast<std::size_t>(months < 1 ? 1 : months + 1)).PERIODO.clip());
}

int FindMonthColumn(std::string_view ano, std::string_view mes, std::string& periodo) {
  // The key is zero-filled to match the stored periods, so "2019" and "3" look for "201903". The
  // search stops at column 13 and never answers the total's column.
  const std::string key = rt::format_picture("n04", ano) + rt::format_picture("n02", mes);
  periodo.clear();
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kMonthColumns); ++i)
    if (QPER.get(i).PERIODO.str() == key) {
      periodo = key;
      return static_cast<int>(i);
    }
  return 0;
}

// The level is taken before this run becomes the current one, so a nested run inherits the outer
// run's level and only the outermost reads the setting.
MonthlyRunTrace::MonthlyRunTrace() : level_(MonthlyTraceLevel()), outer_(run_trace) {
  run_trace = this;
}

MonthlyRunTrace::~MonthlyRunTrace() {
  run_trace = outer_;
}

int MonthlyTraceLevel() {
  // Inside a run the stored level answers, so the setting is not read again for each row and a
  // change to it takes effect with the next outermost run.
  if (run_trace) return run_trace->level_;
  return static_cast<int>(whole(pasko::LEERVSV(
      "Zelk:RptAcuMensual", 0, "Visualizar Generacion de Informes Estadistico Mensual", "Numerica", "0")));
}

}  // namespace zelk
