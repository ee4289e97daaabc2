/*
 * Words the progress text and builds the progress window from a module's structure. The definition
 * is checked for the controls it must have before the caller's byte is bound to the thermometer's
 * variable and the window is created. A structure that is missing or unfit comes back as a message
 * in the result.
 */
#include "rt/progress.h"

#include <fmt/format.h>

#include <utility>

#include "rt/ui/layout.h"

namespace rt {

std::string progress_text(int percent) {
  return fmt::format("{}% completado", percent);
}

// An empty result means the definition fits; otherwise the text tells the first mismatch found.
std::string check_progress_window(const ui::WindowDef& def) {
  struct Want {
    int number;
    std::string_view name;
    ui::ControlKind kind;
  };
  static constexpr Want wants[] = {
      {kProgressThermometer, "?Progress:Thermometer", ui::ControlKind::Progress},
      {kProgressUserString, "?Progress:UserString", ui::ControlKind::String},
      {kProgressPctText, "?Progress:PctText", ui::ControlKind::String},
      {kProgressCancel, "?Progress:Cancel", ui::ControlKind::Button},
  };
  const std::string where = def.module + " " + def.structure;
  for (const Want& w : wants) {
    const ui::ControlDef* c = def.control(w.number);
    if (!c || !equal_nocase(c->name, w.name) || c->kind != w.kind)
      return fmt::format("{}: el control {} debe ser {} ({})", where, w.number, w.name,
                         ui::kind_name(w.kind));
  }
  // The loop has already shown that this control exists, so the pointer needs no check.
  if (def.control(kProgressThermometer)->use.empty())
    return where + ": ?Progress:Thermometer no tiene variable";
  return {};
}

ui::Window::Made make_progress_window(std::string_view module, BYTE& progress, Bindings& vars,
                                      std::string procedure) {
  ui::Window::Made made;
  const ui::WindowDef* def = ui::find_window(module, kProgressStructure);
  if (!def) {
    made.error = fmt::format("{} no tiene la estructura {}", module, kProgressStructure);
    return made;
  }
  if (std::string why = check_progress_window(*def); !why.empty()) {
    made.error = std::move(why);
    return made;
  }
  // Relies on the check above, which has ruled out a missing thermometer and an empty variable
  // name.
  vars.bind_value(def->control(kProgressThermometer)->use, progress);
  return ui::Window::create(module, kProgressStructure, vars, {.procedure = std::move(procedure)});
}

}  // namespace rt
