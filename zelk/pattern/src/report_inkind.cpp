#include "zelk/report_inkind.h"

#include "pasko/pasko.h"

namespace zelk {

void InKindRule::read(rt::BYTE flag) {
  setting_ = pasko::LEERVSV("Zelk:CtrolEspecie", flag, "Control de especie en reportes de acumulados",
                            "Alfanumerica", "N");
}

bool InKindRule::active() const {
  return rt::upper(setting_.clip()) == "S";
}

bool InKindRule::excludes(std::string_view concept_code) const {
  if (!active()) return false;
  const std::string especie = rt::cut(pasko::VARCPTGEN(concept_code, "No", "No", "Especie"), 4);
  return !rt::clip(especie).empty();
}

}  // namespace zelk
