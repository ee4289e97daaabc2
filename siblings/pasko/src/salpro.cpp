// O_SALPRO: an employee's accumulated amount of a concept grouping between two dates, counted by
// the rules the average-salary detail report prints.
#include <functional>
#include <map>
#include <memory>

#include "pasko/pasko.h"
#include "report.h"
#include "rt/data/connection.h"
#include "rt/date.h"
#include "rt/global.h"

namespace pasko {

namespace {

using rt::data::Status;
using rt::data::Step;

// Per thread, so one thread's failed read does not mark another's result; it tells a sum of 0
// apart from a failure.
rt::ThreadLocal<bool> last_read_ok{true};

struct Line {
  std::string signo;
  rt::REAL porcent = 0;
};

std::string text(rt::data::Cursor& c, int i) {
  return rt::clip(std::string(c.column_text(i)));
}

// Runs `sql` with the texts bound in order; each row goes to `row`.
Status each_row(const std::string& sql, const std::vector<std::string>& values,
                const std::function<bool(rt::data::Cursor&)>& row) {
  Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) return st;
  auto cur = c->prepare(sql, st);
  if (!cur) return st;
  for (std::size_t i = 0; i < values.size(); ++i) cur->bind_text(static_cast<int>(i), values[i]);
  for (;;) {
    Step s = cur->step();
    if (s == Step::End) return Status::success();
    if (s == Step::Error) return cur->status();
    // A callback that returns false ends the reading early, and the caller still gets success.
    if (!row(*cur)) return Status::success();
  }
}

}  // namespace

// The fixed widths keep each part at its own position, so keys compare as text in calendar order:
// "2024", "03" and "01" give "20240301".
std::string SalproPeriodKey(std::string_view ano, std::string_view mes, std::string_view periodo) {
  return rt::String<4>(rt::clip(ano)).str() + rt::String<2>(rt::clip(mes)).str() +
         rt::String<2>(rt::clip(periodo)).str();
}

bool SalproPeriodsEnd(rt::LONG f_ini, rt::LONG end) {
  return f_ini > end;
}

// Both comparisons are strict, so a period that only touches the window at one end is left out.
// With a window of 100 to 130, the period 100 to 130 counts, while 70 to 100 and 130 to 160 do
// not.
bool SalproPeriodCounts(rt::LONG f_ini, rt::LONG f_fin, rt::LONG start, rt::LONG end) {
  return f_fin > start && f_ini < end;
}

// A value of 200 at 50 percent gives 100, or -100 when the sign is "-"; any other sign, blank
// included, adds.
rt::REAL SalproWeighted(rt::REAL value, rt::REAL porcent, std::string_view signo) {
  rt::REAL v = value * porcent / 100;
  return rt::clip(signo) == "-" ? -v : v;
}

bool SalproLastRead() {
  return last_read_ok.get();
}

// Works in three reads: the grouping's lines from CAD, the first and last period of the window
// from CPR, then the employee's ACU rows between those two keys. A grouping without lines or a
// window without periods gives 0 before ACU is read.
rt::REAL O_SALPRO(std::string_view agrupacion, std::string_view empleado, std::string_view tipo_nom,
                  std::string_view clase_nom, rt::LONG from, rt::LONG to, rt::BYTE hours) {
  // Set before the argument checks, so a call refused by them returns 0 without keeping an earlier
  // call's failure.
  last_read_ok.get() = true;
  const std::string grouping = rt::clip(agrupacion);
  if (grouping.empty() || from == 0 || to == 0 || from > to) return 0;
  const std::string employee = rt::clip(empleado);
  auto failed = [&](const Status& st, const char* table) {
    last_read_ok.get() = false;
    detail::report(st.code,
                   "No se pudo calcular el promedio del empleado " + employee + " en la agrupación " +
                       grouping + ": " + st.message(),
                   table);
    return 0.0;
  };

  std::map<std::string, Line> lines;  // the first line of each concept
  Status st = each_row("SELECT CONCEPTO, SIGNO, PORCENT FROM CAD WHERE AGRUPACION = ? AND CONCEPTO > ? "
                       "ORDER BY CONCEPTO",
                       {grouping, ""}, [&](rt::data::Cursor& c) {
                         // emplace keeps the row already there, so further rows of the same
                         // concept are ignored rather than added up.
                         lines.emplace(text(c, 0), Line{text(c, 1), c.column_real(2)});
                         return true;
                       });
  if (!st.ok()) return failed(st, "CAD");
  if (lines.empty()) return 0;

  std::string first, last;
  st = each_row("SELECT ANO, MES, PERIODO, F_INI, F_FIN FROM CPR WHERE TIPO_NOM = ? AND CLASE_NOM = ? "
                "AND ESTADO <> ? ORDER BY ANO, MES, PERIODO",
                {rt::clip(tipo_nom), rt::clip(clase_nom), ""}, [&](rt::data::Cursor& c) {
                  const rt::LONG f_ini = rt::date_from_iso(c.column_text(3));
                  const rt::LONG f_fin = rt::date_from_iso(c.column_text(4));
                  // Stopping here relies on start dates rising in ANO, MES, PERIODO order; a
                  // period that sorts later is not looked at.
                  if (SalproPeriodsEnd(f_ini, to)) return false;
                  if (SalproPeriodCounts(f_ini, f_fin, from, to)) {
                    // Overwritten at each counted period, so it ends as the latest, while the
                    // first is set once.
                    last = SalproPeriodKey(text(c, 0), text(c, 1), text(c, 2));
                    if (first.empty()) first = last;
                  }
                  return true;
                });
  if (!st.ok()) return failed(st, "CPR");
  if (first.empty()) return 0;

  rt::REAL sum = 0;
  // Both bounds are inclusive, and payroll type and class take no part here: they only served to
  // choose the range.
  st = each_row("SELECT CONCEPTO, HORAS, VALOR FROM ACU WHERE EMPLEADO = ? AND ANO || MES || PERIODO >= ? "
                "AND ANO || MES || PERIODO <= ? ORDER BY ANO, MES, PERIODO, CONCEPTO",
                {employee, rt::clip(first), rt::clip(last)}, [&](rt::data::Cursor& c) {
                  auto line = lines.find(text(c, 0));
                  // Concepts outside the grouping are skipped; for the others `hours` picks column
                  // 1, HORAS, instead of column 2, VALOR.
                  if (line != lines.end())
                    sum += SalproWeighted(c.column_real(hours ? 1 : 2), line->second.porcent, line->second.signo);
                  return true;
                });
  if (!st.ok()) return failed(st, "ACU");
  return sum;
}

}  // namespace pasko
