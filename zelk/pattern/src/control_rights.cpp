/*
 * Walks a window's control names, collecting them in a queue if one is given, and disables or
 * hides those for which a rule is stored under the current application and group.
 */
#include "zelk/control_rights.h"

#include "rt/number.h"
#include "rt/text.h"
#include "rt/thread.h"

namespace zelk {

void ApplyControlRights(rt::ui::Window& window, std::string_view procedure_key,
                        const std::vector<std::string>& control_names, rt::BYTE request,
                        rt::Queue<kep55::KEPQUEUECTL_t>* names_out) {
  if (names_out) names_out->free();
  const std::string app = kep55::KEP_APLICACION.get().str();
  const bool rules = rt::parse_number(kep55::LEERSPR(app, procedure_key)).value_or(0) == 1;
  const std::string group = kep55::KEP_GRUPO.get().str();
  for (const std::string& name : control_names) {
    if (names_out) {
      names_out->buffer.NOMBRECONTROL = rt::clip(name);
      names_out->add();
    }
    // This skip comes after the add, so the names are collected even for a procedure without
    // active rules.
    if (!rules) continue;
    std::string rule = kep55::LEERSCC(app, procedure_key, name, group);
    // Makes rule[1] readable for an empty or one-character rule: "1" becomes "1 " and hides the
    // control.
    rule.resize(2, ' ');
    const int n = window.number(name);
    if (n == 0) continue;
    if (rule[0] == '1') {
      if (rt::upper(std::string(1, rule[1])) == "D")
        window.disable(n);
      else
        window.hide(n);
    } else if (rule[0] == '2') {
      if (request == rt::RequestChange && rule[1] != ' ') window.disable(n);
    }
  }
}

}  // namespace zelk
