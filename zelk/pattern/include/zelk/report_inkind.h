// ExcludeInKind: the rule that leaves out rows of concepts paid in kind, shared by the
// accumulated-value reports. The setting is read once per run; a row is excluded when the setting
// is "S" and the concept's "Especie" variable is not blank. Each concept's variable is read once
// per run (read() starts a run).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pasko/pasko.h"
#include "rt/text.h"

namespace zelk {

class InKindRule {
 public:
  // LEERVSV of "Zelk:CtrolEspecie" (flag 0, or 1 in the concept-range reports), kept in 4
  // characters.
  void read(rt::BYTE flag = 0);
  void set(std::string_view setting);
  const rt::CString<5>& setting() const { return setting_; }
  bool active() const { return active_; }
  // True when the row of this concept is left out.
  bool excludes(std::string_view concept_code) const;
  // A concept variable through the run's answers (VARCPTGEN read once per concept).
  const std::string& concept_variable(std::string_view concept_code, std::string_view variable) const {
    return variables_.get(concept_code, variable);
  }

 private:
  rt::CString<5> setting_;
  bool active_ = false;
  mutable pasko::ConceptVariables variables_;
  // The last concept asked whose answer holds for the run, and that answer: rows come by concept.
  mutable std::optional<std::string> last_concept_;
  mutable bool last_excluded_ = false;
};

}  // namespace zelk
