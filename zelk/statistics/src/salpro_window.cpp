/*
 * Describes the controls and lookups of a dialog and reacts to its two calendar buttons and its
 * report button. SalproWindowSpec returns a value that each window can extend before use.
 * TakeAccepted lets the base class handle the accepted control first, then stores the controls'
 * values and either runs a calendar on one of the dates or calls the subclass's Informe.
 */
#include "salpro_window.h"

#include "foska/foska.h"
#include "kep55/kep55.h"
#include "zelk/globals.h"

namespace zelk {

namespace {
constexpr const char* kCalendarFrom = "?BUTTON7";
constexpr const char* kCalendarTo = "?BUTTON8";
constexpr const char* kInforme = "?BUTTON6";
}  // namespace

DialogSpec SalproWindowSpec(std::string procedure_key, std::string procedure, std::string module) {
  DialogSpec s;
  s.procedure_key = std::move(procedure_key);
  s.procedure = std::move(procedure);
  s.module = std::move(module);
  s.control_names = {"?glo:agrup_cpt_d", "?CallLookup", "?GLO:E_H",  "?GLO:E_D",      "?CallLookup:4", "?glo:f_d",
                     "?Button7",         "?glo:f_h",    "?Button8",  "?CallLookup:3", "?Button6",      "?Close"};
  s.close_button = "?CLOSE";
  // The index is the number that .list names in the lookups below: 1 for the grouping, 2 for both
  // employee fields.
  s.lists[1] = foska::FSK_BRWAGC;
  s.lists[2] = foska::FSK_SLCEMP;
  s.lists[3] = foska::FSK_SLCEMP;
  s.file_lookups.push_back({.entry = kSalproGroupingEntry,
                            .button = "?CALLLOOKUP",
                            .list = 1,
                            .file = "AGC",
                            .key = "AGC:AGCLLAVE",
                            .key_field = "AGC:AGRUPACION"});
  // The first employee, typed or picked, goes into a blank last one.
  s.file_lookups.push_back({.entry = "?GLO:E_D",
                            .button = "?CALLLOOKUP:3",
                            .list = 2,
                            .file = "EMP",
                            .key = "EMP:EMPLLAVE",
                            .key_field = "EMP:EMPLEADO",
                            .range = RangeRule{RangeRule::When::ToBlank, {{"GLO:E_H", "GLO:E_D"}}}});
  // No range rule here: choosing the last employee leaves the first one as it is.
  s.file_lookups.push_back({.entry = "?GLO:E_H",
                            .button = "?CALLLOOKUP:4",
                            .list = 2,
                            .file = "EMP",
                            .key = "EMP:EMPLLAVE",
                            .key_field = "EMP:EMPLEADO"});
  return s;
}

int SalproWindow::TakeAccepted() {
  // The base's result is returned unchanged, also after a calendar or Informe has run.
  const int rv = DialogManager::TakeAccepted();
  const int n = field();
  if (n == 0) return rv;
  const rt::ui::Window& w = *window();
  if (n == w.number(kCalendarFrom) || n == w.number(kCalendarTo)) {
    // Stores what was typed before the date is read; otherwise the calendar would start from the
    // former value.
    Update();
    // A reference, so the calendar's result goes back into the same global it started from:
    // Button7 serves GLO:F_D and Button8 serves GLO:F_H.
    auto& date = n == w.number(kCalendarFrom) ? GLO_F_D : GLO_F_H;
    date = kep55::O_CALENDAR(date.get());
    window()->display();
  } else if (n == w.number(kInforme)) {
    // Informe works on the stored globals, so the controls are stored first.
    Update();
    Informe();
  }
  return rv;
}

}  // namespace zelk
