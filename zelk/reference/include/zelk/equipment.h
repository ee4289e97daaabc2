// The equipment inventory: the two fixed lists of states and sex codes, the group text of an
// equipment record, the window's selection (order and filter texts over bound names) and the
// report that the window starts on a thread of its own with the selection of that moment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zelk/procedures.h"

namespace zelk {

// The two lists, one procedure over QCLE ("Bueno", "Malo", "Regular") or QCLS ("F" "Femenino",
// "M" "Maculino", "U" "Unisexo"), each filled when the list finds it empty, the test and the fill
// one step under the queue's lock, so two lists opening at once never double it. "Seleccionar"
// leaves the highlighted value in GLO:ESTADO_EQP or GLO:SEXO_EQP (response 1) and returns it to
// the caller; "Cancelar" or closing answers 2 and leaves the global as it was. The caller gets its
// own list's pick, whatever other windows pick.
std::optional<std::string> pick_equipment_state();
std::optional<std::string> pick_equipment_sex();

// The break value, caption and description of one record under a classification ("Estado",
// "Sexo", anything else: all blank), in any case.
struct EquipmentGroup {
  std::string value, caption, description;
};
EquipmentGroup classify_equipment(std::string_view classification, std::string_view estado,
                                  std::string_view sexo);
// The group text of the thread's EQP record into GLO:RPMTO, GLO:CAMRPMTO and GLO:DESCPMTO (and
// GLO:STRING99 cleared): WELK:VERRMPTO with the classification given.
void set_equipment_group_text(std::string_view classification);

// The report's order and filter texts for a classification and an availability ("D", "N", "T").
struct EquipmentFilter {
  std::string order, filter;
};
EquipmentFilter equipment_filter(std::string_view classification, std::string_view disponible);
// BuildEquipmentFilter: GLO:ORDEN and GLO:FILTRADO from GLO:CLASIF_INF and GLO:DISPONIBLE.
void BuildEquipmentFilter();

// What the report lists: the classification, range, availability, order and filter texts.
struct EquipmentSelection {
  std::string classification, desde, hasta, disponible, order, filter;
  // As the globals hold them now (a report the host starts itself).
  static EquipmentSelection from_globals();
};
// Starts WEL:NOM602REQP on a new thread with this selection, whatever the globals hold later.
CallResult start_equipment_report(const EquipmentSelection& selection);

}  // namespace zelk
