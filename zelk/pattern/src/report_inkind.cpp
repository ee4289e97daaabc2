/*
 * Decides whether a concept is left out of a report: read or set fixes the switch, then excludes
 * looks up the concept's Especie variable.
 */
#include "zelk/report_inkind.h"

#include "pasko/pasko.h"

namespace zelk {

void InKindRule::read(rt::BYTE flag) {
  variables_.clear();
  last_concept_.reset();
  set(pasko::LEERVSV("Zelk:CtrolEspecie", flag, "Control de especie en reportes de acumulados", "Alfanumerica",
                     "N"));
}

void InKindRule::set(std::string_view setting) {
  setting_ = std::string(setting);
  active_ = rt::upper(setting_.clip()) == "S";
}

bool InKindRule::excludes(std::string_view concept_code) const {
  if (!active()) return false;
  if (last_concept_ == concept_code) return last_excluded_;
  const bool excluded = !rt::clip(rt::cut(variables_.get(concept_code, "Especie"), 4)).empty();
  // Only a settled lookup is remembered; otherwise the memo is dropped, and the next row with this
  // concept asks again.
  if (variables_.settled(concept_code, "Especie")) {
    last_concept_.emplace(concept_code);
    last_excluded_ = excluded;
  } else {
    last_concept_.reset();
  }
  return excluded;
}

}  // namespace zelk
