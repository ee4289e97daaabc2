// ExcludeInKind: the rule that leaves out rows of concepts paid in kind, shared by the
// accumulated-value reports. The setting is read once per run; a row is excluded when the setting
// is "S" and the concept's "Especie" variable is not blank.
#pragma once

#include <string>
#include <string_view>

#include "rt/text.h"

namespace zelk {

class InKindRule {
 public:
  // LEERVSV of "Zelk:CtrolEspecie" (flag 0, or 1 in the concept-range reports), kept in 4
  // characters.
  void read(rt::BYTE flag = 0);
  void set(std::string_view setting) { setting_ = std::string(setting); }
  const rt::CString<5>& setting() const { return setting_; }
  bool active() const;
  // True when the row of this concept is left out.
  bool excludes(std::string_view concept_code) const;

 private:
  rt::CString<5> setting_;
};

}  // namespace zelk
