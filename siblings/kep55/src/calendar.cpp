// O_CALENDAR: a date picked from the days of a month, or typed in.
#include <fmt/format.h>

#include "dialog.h"
#include "kep55/kep55.h"
#include "notice.h"
#include "rt/date.h"

namespace kep55 {

namespace {

constexpr const char* kMonths[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                   "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
// Indexed directly by rt::day_of_week, so Sunday must stay first.
constexpr const char* kWeekdays[] = {"domingo", "lunes",   "martes", "miércoles",
                                     "jueves",  "viernes", "sábado"};

// Shared by the window, which edits these through its bindings, and the dialog; fecha holds the
// choice, while show_month derives mes and ano from it.
struct CalendarFields {
  CString<21> mes;
  LONG ano = 0;
  LONG fecha = 0;
};

// Gives 1 to 12, ignoring case and trailing blanks, or 0 when no name matches.
int month_number(std::string_view name) {
  for (int m = 1; m <= 12; ++m)
    if (rt::equal_nocase(rt::clip(name), kMonths[m - 1])) return m;
  return 0;
}

// The same day in another month, moved back to the month's last day when it has fewer.
LONG day_in_month(int year, int month, int day) {
  // Only days 28 to 31 can be missing from a month: 31 into April fails once and gives the 30th. A
  // smaller day skips the loop.
  for (int d = day; d >= 28; --d)
    if (LONG v = rt::date_from_ymd(year, month, d)) return v;
  return rt::date_from_ymd(year, month, day < 1 ? 1 : day);
}

class CalendarDialog : public detail::Dialog {
 public:
  CalendarDialog(rt::ui::Window& w, CalendarFields& f) : Dialog(w), f_(f) {}

  int Init() override {
    if (int level = Dialog::Init(); level != rt::Level::GoOn) return level;
    show_month(f_.fecha);
    return rt::Level::GoOn;
  }

 protected:
  int TakeControl() override {
    rt::ui::Window& w = *window();
    // Takes the month and year as they now stand in the fields, which may differ from the month
    // listed.
    const rt::Ymd shown{static_cast<int>(f_.ano), month_number(f_.mes.view()), rt::day_of(f_.fecha)};
    if (field() == w.number("?MesAnterior") || field() == w.number("?MesSiguiente")) {
      rt::Ymd d = current();
      int step = field() == w.number("?MesAnterior") ? -1 : 1;
      int m = d.month + step, y = d.year;
      // The comma keeps both changes under the if: January less one gives month 12 of the year
      // before.
      if (m < 1) m = 12, --y;
      if (m > 12) m = 1, ++y;
      if (LONG v = day_in_month(y, m, d.day)) show_month(v);
    } else if (field() == w.number("?Mes") || field() == w.number("?Ano")) {
      LONG v = day_in_month(shown.year, shown.month, current().day);
      if (v)
        show_month(v);
      else
        Tell("El año debe estar entre 1801 y 9999.", "Calendario", w.number("?Ano"));
    } else if (field() == w.number("?Fecha")) {
      if (f_.fecha > 0)
        show_month(f_.fecha);
      else
        Tell("Escriba la fecha como día.mes.año (por ejemplo 15.03.2024).", "Calendario", field());
    } else if (field() == w.number("?Dias")) {
      // Accepting a row chooses its date and ends the dialog; merely moving the selection, in
      // TakeNewSelection, just updates the date.
      take_row();
      if (f_.fecha > 0) SetResponse(rt::RequestCompleted);
    }
    return rt::Level::GoOn;
  }

  int TakeNewSelection() override {
    if (field() == window()->number("?Dias")) take_row();
    return rt::Level::GoOn;
  }

  bool Accept() override {
    if (f_.fecha > 0) return true;
    Tell("Escoja una fecha.", "Calendario", window()->number("?Dias"));
    return false;
  }

 private:
  // When the date field holds no real date, falls back to the first day of the month listed, so
  // month changes still have a starting point.
  rt::Ymd current() const {
    rt::Ymd d = rt::ymd_of(f_.fecha);
    if (d.year == 0) d = rt::ymd_of(first_);
    return d;
  }

  void take_row() {
    int row = window()->selected(window()->number("?Dias"));
    // Rows count from 1 and follow the days, so row 15 is first_ + 14. With no row selected the
    // date stays.
    if (row >= 1) f_.fecha = first_ + row - 1;
    window()->display(window()->number("?Fecha"));
  }

  // Rebuilds the list and sets first_ and all three fields together, so that take_row's arithmetic
  // matches the rows on screen.
  void show_month(LONG date) {
    rt::ui::Window& w = *window();
    rt::Ymd d = rt::ymd_of(date);
    first_ = rt::date_from_ymd(d.year, d.month, 1);
    std::vector<std::vector<std::string>> rows;
    for (LONG v = first_; rt::month_of(v) == d.month; ++v)
      rows.push_back({rt::date_to_dmy(v), kWeekdays[rt::day_of_week(v)]});
    const int days = static_cast<int>(rows.size());
    int list = w.number("?Dias");
    w.set_rows(list, std::move(rows));
    w.set_selected(list, d.day <= days ? d.day : days);
    f_.fecha = date;
    f_.mes = kMonths[d.month - 1];
    f_.ano = d.year;
    w.display();
  }

  CalendarFields& f_;
  LONG first_ = 0;
};

}  // namespace

LONG O_CALENDAR(LONG date) {
  if (web_host_mode()) return date;
  CalendarFields f;
  // A missing or unreal date opens on today, yet cancelling still returns the caller's own value,
  // because the dialog changes only f.
  f.fecha = date > 0 && rt::ymd_of(date).year > 0 ? date : rt::today();
  rt::Bindings vars;
  vars.bind_value("LOC:MES", f.mes);
  vars.bind_value("LOC:ANO", f.ano);
  vars.bind_value("LOC:FECHA", f.fecha);
  auto made = rt::ui::Window::create("KEPCAL", "WINDOW", vars, {"O_CALENDAR"});
  if (!made) {
    detail::notice("No se pudo abrir el calendario|" + made.error, "Calendario", rt::ui::Icon::Hand);
    return date;
  }
  CalendarDialog dialog(*made.window, f);
  if (dialog.Run() != rt::RequestCompleted) return date;
  return f.fecha;
}

}  // namespace kep55
