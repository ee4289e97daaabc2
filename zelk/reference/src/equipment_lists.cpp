// WEL:ESTADOEQP and WEL:SEXOEQP, one selection list over a fixed module-level queue with two
// instances, and WELK:VERRMPTO, the group text of an equipment record.
#include <vector>

#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "vord55/tables_reference.h"
#include "zelk/dialog_manager.h"
#include "zelk/equipment.h"
#include "zelk/globals.h"

namespace zelk {
namespace {

// One instance of the list: its window, its queue and the global that takes the pick.
template <class R>
struct FixedList {
  DialogSpec form;
  // A reference to the module-level queue, not a copy: instances of the dialog on different
  // threads meet in the same records, which is why access goes through its lock.
  rt::SharedQueue<R>& queue;
  std::vector<R> entries;  // what the queue is filled with, in this order
  rt::Key<R> order;        // its first field
  // Plain function pointers, so the lambdas given for them cannot capture; they reach the record
  // through the argument and the global by its name.
  std::string (*value)(const R&);
  void (*store)(const std::string&);  // into the list's global
};

// Filling happens only while the queue is empty. The first opening adds three records; the next
// one finds a count of 3 and leaves, so reopening the list does not double its rows.
template <class R>
void fill_once(rt::SharedQueue<R>& queue, const std::vector<R>& entries) {
  // The test and the fill are one step under the queue's lock.
  queue.with([&](rt::Queue<R>& q) {
    if (q.records() != 0) return;
    for (const R& e : entries) {
      q.buffer = e;
      q.add();
    }
  });
}

// Closing goes through ?Cancel, while ?Close is the button that takes the pick (see TakeAccepted).
// The names have to match the controls of the window.
DialogSpec list_form(const char* key, const char* procedure, const char* module) {
  DialogSpec s;
  s.procedure_key = key;
  s.procedure = procedure;
  s.module = module;
  s.control_names = {"?Close", "?Cancel"};
  s.close_button = "?Cancel";
  s.resizer = false;
  return s;
}

QCLE_Record state(const char* estado) {
  QCLE_Record r;
  r.ESTADO = estado;
  return r;
}

QCLS_Record sex(const char* code, const char* description) {
  QCLS_Record r;
  r.SEXO = code;
  r.DESCRIPCION = description;
  return r;
}

// Built at the first call and then kept, so it does not depend on the order in which global
// objects of different source files are initialised. Keep the entries in ascending order of
// ESTADO: TakeAccepted sorts them before it reads the selected position, and row 2 has to stay
// "Malo".
const FixedList<QCLE_Record>& state_list() {
  static const FixedList<QCLE_Record> l{list_form("Wel:EstadoEqp", "WEL:ESTADOEQP", "ZELK004"),
                                        QCLE,
                                        {state("Bueno"), state("Malo"), state("Regular")},
                                        rt::Key<QCLE_Record>(&QCLE_Record::ESTADO),
                                        [](const QCLE_Record& r) { return r.ESTADO.clip(); },
                                        [](const std::string& v) { GLO_ESTADO_EQP = v; }};
  return l;
}

// The stored value is the one-letter code, not the description: picking the third row puts "U"
// into GLO_SEXO_EQP. The entries are in ascending order of that code, for the same reason as in
// state_list.
const FixedList<QCLS_Record>& sex_list() {
  static const FixedList<QCLS_Record> l{list_form("Wel:SexoEqp", "WEL:SEXOEQP", "ZELK005"),
                                        QCLS,
                                        {sex("F", "Femenino"), sex("M", "Maculino"), sex("U", "Unisexo")},
                                        rt::Key<QCLS_Record>(&QCLS_Record::SEXO),
                                        [](const QCLS_Record& r) { return r.SEXO.clip(); },
                                        [](const std::string& v) { GLO_SEXO_EQP = v; }};
  return l;
}

// Runs one list: Ask fills and shows the queue, TakeAccepted turns the selected row into a value.
// The result leaves twice, through the list's global and through the caller's optional, which
// stays empty when nothing is taken.
template <class R>
class FixedListManager final : public DialogManager {
 public:
  FixedListManager(rt::ui::Window& w, const DialogSpec& form, const rt::Bindings* vars,
                   const FixedList<R>& list, std::optional<std::string>& picked)
      : DialogManager(w, form, vars), list_(list), picked_(picked) {}

 protected:
  void PrimeWindow() override {
    rt::ui::Window& w = *window();
    FirstField = w.number("?List");
    // Only a caller that asks for a value can take one: a view-only user cannot.
    if (Request != rt::RequestSelect) {
      w.hide(w.number("?Close"));
      w.disable(w.number("?Close"));
    }
  }

  void Ask() override {
    // The fill must precede show, which copies what the queue holds at that moment, and the
    // selection must follow it, since row 1 has to exist before it can be marked.
    fill_once(list_.queue, list_.entries);
    show(false);
    window()->set_selected(window()->number("?List"), 1);
    DialogManager::Ask();
  }

  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    if (field() == 0 || field() != window()->number("?Close")) return rv;
    const std::vector<R> rows = show(true);
    Update();
    const int row = window()->selected(window()->number("?List"));
    // Selected rows count from 1 and the vector from 0, hence the subtraction below. With three
    // rows, 0 or 4 ends here: nothing is stored and the response is not set to completed.
    if (row < 1 || static_cast<std::size_t>(row) > rows.size()) return rv;
    const std::string v = list_.value(rows[static_cast<std::size_t>(row) - 1]);
    list_.store(v);
    picked_ = v;
    SetResponse(rt::RequestCompleted);
    return rv;
  }

 private:
  // The queue's entries, sorted by their first field first when asked, shown in the list.
  std::vector<R> show(bool sorted) {
    // Sort and copy happen under one lock, so another thread cannot reorder the queue between
    // them. The window is then given the copy, after the lock is released.
    std::vector<R> rows = list_.queue.with([&](rt::Queue<R>& q) {
      if (sorted) q.sort(list_.order);
      std::vector<R> out;
      for (std::size_t i = 1; i <= q.records(); ++i) out.push_back(q.row(i));
      return out;
    });
    window()->show_records(window()->number("?List"), rows);
    return rows;
  }

  const FixedList<R>& list_;
  std::optional<std::string>& picked_;
};

template <class R>
std::optional<std::string> run_list(const FixedList<R>& list) {
  // Lives on this frame while the dialog holds a reference to it, so the dialog has to finish
  // before the return.
  std::optional<std::string> picked;
  rt::Bindings none;
  RunDialog<FixedListManager<R>>(list.form, none, list, picked);
  return picked;
}

const ProcedureRegistration registrations[] = {
    {"WEL:ESTADOEQP", [](std::string_view) { pick_equipment_state(); }},
    {"WEL:SEXOEQP", [](std::string_view) { pick_equipment_sex(); }},
    {"WELK:VERRMPTO", [](std::string_view) { set_equipment_group_text(GLO_CLASIF_INF.get().str()); }},
};

}  // namespace

std::optional<std::string> pick_equipment_state() {
  return run_list(state_list());
}

std::optional<std::string> pick_equipment_sex() {
  return run_list(sex_list());
}

EquipmentGroup classify_equipment(std::string_view classification, std::string_view estado,
                                  std::string_view sexo) {
  // Only the comparison ignores case and trailing blanks; the value keeps its original form.
  // "sexo" with "f" gives the value "f" and the description "Femenino". Another classification
  // leaves the whole group blank, and an unlisted sex leaves just the description blank.
  const std::string c = rt::upper(rt::clip(classification));
  EquipmentGroup g;
  if (c == "SEXO") {
    g.caption = "Sexo : ";
    g.value = std::string(sexo);
    const std::string s = rt::upper(rt::clip(sexo));
    g.description = s == "F" ? "Femenino" : s == "M" ? "Masculino" : s == "U" ? "Unisexo" : "";
  } else if (c == "ESTADO") {
    g.caption = "Estado : ";
    g.value = std::string(estado);
  }
  return g;
}

// Reads the state and sex from the EQP record buffer, so the wanted equipment row must be there
// before the call.
void set_equipment_group_text(std::string_view classification) {
  const EquipmentGroup g =
      classify_equipment(classification, vord55::EQP.ESTADO.view(), vord55::EQP.SEXO.view());
  vord55::GLO_STRING99 = "";
  vord55::GLO_RPMTO = g.value;
  vord55::GLO_CAMRPMTO = g.caption;
  vord55::GLO_DESCPMTO = g.description;
}

}  // namespace zelk
