// WEL:NOM602EQP, "Equipos": the classification, a range of its values picked through the state
// or sex list, the availability; "Informe" starts the inventory report on a thread of its own
// with the selection of that moment, and the window stays open.
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "zelk/dialog_manager.h"
#include "zelk/equipment.h"
#include "zelk/globals.h"

namespace zelk {

// The filter names glo:desde and glo:hasta rather than holding their values, so whoever evaluates
// it must bind both. An unknown classification gives an empty order and no range condition, though
// availability may still add its own.
EquipmentFilter equipment_filter(std::string_view classification, std::string_view disponible) {
  EquipmentFilter f;
  const std::string c = rt::upper(rt::clip(classification));
  if (c == "NINGUNO") {
    f.order = "EQP:codequipo,EQP:empleado";
  } else if (c == "SEXO") {
    f.order = "EQP:sexo,EQP:codequipo,EQP:empleado";
    f.filter = "EQP:sexo >= glo:desde AND EQP:sexo <= glo:hasta";
  } else if (c == "ESTADO") {
    f.order = "EQP:estado,EQP:codequipo,EQP:empleado";
    f.filter = "EQP:estado >= glo:desde AND EQP:estado <= glo:hasta";
  }
  const std::string d = rt::upper(rt::clip(disponible));
  const char* condition = d == "D" ? "EQP:empleado = ''" : d == "N" ? "EQP:empleado > ''" : nullptr;
  if (!condition) return f;
  // The availability joins a range with "and" or stands alone. "Sexo" with "D" gives the sex range
  // followed by " and EQP:empleado = ''"; "Ninguno" with "D" gives just the condition. A value
  // such as "T" adds nothing.
  f.filter = f.filter.empty() ? std::string(condition) : rt::clip(f.filter) + " and " + condition;
  return f;
}

void BuildEquipmentFilter() {
  const EquipmentFilter f = equipment_filter(GLO_CLASIF_INF.get().str(), GLO_DISPONIBLE.get().str());
  vord55::GLO_ORDEN = f.order;
  vord55::GLO_FILTRADO = f.filter;
}

// Copies the globals into strings of its own, so a later change in the window does not reach a
// report already started. BuildEquipmentFilter must run first, or the order and filter copied here
// belong to an earlier selection.
EquipmentSelection EquipmentSelection::from_globals() {
  return {GLO_CLASIF_INF.get().str(), GLO_DESDE.get().str(),          GLO_HASTA.get().str(),
          GLO_DISPONIBLE.get().str(), vord55::GLO_ORDEN.get().clip(), vord55::GLO_FILTRADO.get().clip()};
}

namespace {

class NOM602EQP final : public DialogManager {
 public:
  using DialogManager::DialogManager;

 protected:
  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    const int n = field();
    const rt::ui::Window& w = *window();
    if (n == 0) return rv;
    if (n == w.number("?GLO:CLASIF_INF")) ToggleClassification();
    // The two range entries return their own level instead of the base's, because Notify has to
    // reach the caller when the lookup ends without a pick. The buttons keep the base's result.
    if (n == w.number("?GLO:DESDE")) return AcceptRangeEnd(true);
    if (n == w.number("?GLO:HASTA")) return AcceptRangeEnd(false);
    if (n == w.number("?BUTTON3")) PickRangeEnd(true);
    if (n == w.number("?BUTTON4")) PickRangeEnd(false);
    if (n == w.number("?BUTTON6")) Informe();
    return rv;
  }

 private:
  static decltype(GLO_DESDE)& end(bool from) { return from ? GLO_DESDE : GLO_HASTA; }

  // A new classification empties the range; "Ninguno" hides it, the others name their value.
  void ToggleClassification() {
    rt::ui::Window& w = *window();
    GLO_DESDE = "";
    GLO_HASTA = "";
    // Hiding comes first for each classification, and the block is shown again unless it is
    // "Ninguno". Controls 3 to 9 and label 5 are addressed by number, so reordering the window's
    // controls means changing these calls.
    w.hide(3, 9);
    const std::string c = rt::upper(GLO_CLASIF_INF.get().clip());
    if (c != "NINGUNO") {
      w.unhide(3, 9);
      w.set_text(5, c == "SEXO" ? "Sexo :" : "Estado :");
    }
    w.display();
  }

  // The list of the classification opens; its pick, or nothing when it was left without one.
  // `opened` is false when the classification has no list.
  std::optional<std::string> LookUp(bool& opened) {
    const std::string c = rt::upper(GLO_CLASIF_INF.get().clip());
    opened = c == "SEXO" || c == "ESTADO";
    if (!opened) return std::nullopt;
    // The request has to be set before the list opens: FixedListManager hides and disables its
    // ?Close button for a request other than RequestSelect, and without that button no value can
    // be taken.
    rt::GLOBALREQUEST = LookupRequest();
    std::optional<std::string> picked = c == "SEXO" ? pick_equipment_sex() : pick_equipment_state();
    Response = picked ? rt::RequestCompleted : rt::GLOBALRESPONSE.get();
    return picked;
  }

  // A typed value is taken from the list; without a pick the entry keeps it and the focus.
  int AcceptRangeEnd(bool from) {
    rt::ui::Window& w = *window();
    const int entry = w.number(from ? "?GLO:DESDE" : "?GLO:HASTA");
    // A blank entry that is not required skips the lookup and is accepted as it is. A blank
    // required one opens the list just like a typed value.
    if (!end(from).get().clip().empty() || w.required(entry)) {
      bool opened = false;
      std::optional<std::string> picked = LookUp(opened);
      if (opened && !picked) {
        w.select(entry);
        return rt::Level::Notify;
      }
      if (picked) end(from) = *picked;
    }
    // A blank upper end follows the lower one: picking "Malo" first gives the range "Malo" to
    // "Malo". An upper end already filled is kept.
    if (from && GLO_HASTA.get().clip().empty()) GLO_HASTA = GLO_DESDE.get();
    w.display();
    return rt::Level::GoOn;
  }

  void PickRangeEnd(bool from) {
    // What was typed is brought into the globals before the list opens. Unlike AcceptRangeEnd,
    // leaving the list without a pick is no error here and the end keeps its value.
    Update();
    bool opened = false;
    if (std::optional<std::string> picked = LookUp(opened)) end(from) = *picked;
    Reset(1);
    if (from && GLO_HASTA.get().clip().empty()) GLO_HASTA = GLO_DESDE.get();
    window()->display();
  }

  void Informe() {
    rt::ui::Window& w = *window();
    Update();
    // "Ninguno" has no range to fill, so the test applies to the other classifications. Either
    // blank end stops the report and returns the focus to the first entry.
    if (rt::upper(GLO_CLASIF_INF.get().clip()) != "NINGUNO" &&
        (GLO_DESDE.get().clip().empty() || GLO_HASTA.get().clip().empty())) {
      Message(rt::ui::MessageBox{"Falta llenar parámetros", "", rt::ui::Icon::Information, rt::ui::ButtonOk,
                                 rt::ui::ButtonOk});
      w.select(w.number("?GLO:DESDE"));
      return;
    }
    // The order is fixed: Update brings in the entries, this call derives order and filter from
    // them, and only then is the selection copied for the report's thread.
    BuildEquipmentFilter();
    const CallResult started = start_equipment_report(EquipmentSelection::from_globals());
    if (started == CallResult::NotBuilt || started == CallResult::Unknown) tell_not_built("WEL:NOM602REQP");
    w.display();
  }
};

const DialogSpec& form() {
  static const DialogSpec s = [] {
    DialogSpec s;
    s.procedure_key = "Wel:nom602Eqp";
    s.procedure = "WEL:NOM602EQP";
    s.module = "ZELK003";
    s.control_names = {"?glo:desde", "?Button3", "?glo:hasta", "?Button4", "?Button6", "?Close"};
    s.close_button = "?CLOSE";
    s.use_files = {"EQP", "NOM"};
    // The default "T" is neither "D" nor "N", so equipment_filter adds no availability condition
    // until the user chooses one.
    s.ask_defaults = {{"GLO:CLASIF_INF", "Estado"}, {"GLO:DISPONIBLE", "T"}};
    return s;
  }();
  return s;
}

const ProcedureRegistration registration{"WEL:NOM602EQP", [](std::string_view) {
                                           rt::Bindings none;
                                           RunDialog<NOM602EQP>(form(), none);
                                         }};

}  // namespace
}  // namespace zelk
