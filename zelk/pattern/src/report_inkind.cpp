#include "zelk/report_inkind.h"

#include "pasko/pasko.h"

namespace zelk {

void InKindRule::read(rt::BYTE flag) {
  variables_.clear();
  set(pasko::LEERVSV("Zelk:CtrolEspecie", flag, "Control de especie en reportes de acumulados", "Alfanumerica",
                     "N"));
}

void InKindRule::set(std::string_view setting) {
  setting_ = std::string(setting);
  active_ = rt::upper(setting_.clip()) == "S";
}

bool InKindRule::excludes(std::string_view concept_code) const {
  if (!active()) return false;
  return !rt::clip(rt::cut(variables_.get(concept_code, "Especie"), 4)).empty();
}

}  // namespace zelk
