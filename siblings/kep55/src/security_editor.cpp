// KEP045: the per-control security editor. It shows, for one group at a time, the rule of each
// control the window named, and saves the changed groups' rules in the store in one transaction.
// It writes only KEP55's own table of per-control rules.
#include <algorithm>
#include <map>

#include "dialog.h"
#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "notice.h"
#include "rt/data/connection.h"

namespace kep55 {

namespace {

// The order must match `kRuleNames`, because the editor turns a rule into its text, and the text
// back into a rule, by position.
enum class Rule { None, Hidden, Disabled, DisabledOnChange };
constexpr const char* kRuleNames[] = {"Sin restricción", "Oculto", "Deshabilitado",
                                      "Deshabilitado al modificar"};

// The first column decides and the second refines it: "1" with "D" is Disabled, "1" with anything
// else is Hidden, and "2" needs some non-empty second value to count.
Rule rule_of(const ControlRule& r) {
  std::string n = rt::clip(r.sccnoejec), v = rt::upper(rt::clip(r.sccver));
  if (n == "1") return v == "D" ? Rule::Disabled : Rule::Hidden;
  if (n == "2" && !v.empty()) return Rule::DisabledOnChange;
  return Rule::None;  // anything else hides or disables nothing
}

// The reverse of `rule_of`: each pair written here reads back as the same rule. None is written as
// "0", which `save_control_rules` takes as an order to delete the row and insert nothing.
ControlRule stored(const std::string& control, Rule r) {
  switch (r) {
    case Rule::Hidden:
      return {control, "1", ""};
    case Rule::Disabled:
      return {control, "1", "D"};
    case Rule::DisabledOnChange:
      return {control, "2", "D"};
    default:
      return {control, "0", ""};
  }
}

// The window is bound to these fields by `bind_value`, and the editor keeps a reference to them,
// so they must outlive both.
struct EditorFields {
  CString<41> procedimiento;
  CString<21> grupo;
  CString<41> regla;
};

// Edits are kept in memory per group: `show_group` loads a group into `rules_`, `TakeControl`
// changes it and marks it in `changed_`, and `Accept` writes the marked groups. The vectors in
// `rules_` run parallel to `controls_`, so the position of a control in the list identifies its
// rule.
class SecurityEditor : public detail::Dialog {
 public:
  SecurityEditor(rt::ui::Window& w, EditorFields& f, std::vector<std::string> controls,
                 std::vector<std::string> groups, std::string application, bool can_save)
      : Dialog(w, "?Guardar"),
        f_(f),
        controls_(std::move(controls)),
        groups_(std::move(groups)),
        app_(std::move(application)),
        can_save_(can_save) {}

  int Init() override {
    if (int level = Dialog::Init(); level != rt::Level::GoOn) return level;
    rt::ui::Window& w = *window();
    std::string items;
    for (const std::string& g : groups_) items += (items.empty() ? "" : "|") + g;
    w.set_items(w.number("?Grupo"), items);
    if (!can_save_) {
      w.disable(w.number("?Regla"));
      w.disable(w.number("?Guardar"));
    }
    // Without the first group's rules there is nothing to show or edit, so a failed read ends the
    // dialog here. Later, a failed read just goes back to the previous group.
    if (!show_group()) return rt::Level::Fatal;
    return rt::Level::GoOn;
  }

 protected:
  int TakeControl() override {
    rt::ui::Window& w = *window();
    if (field() == w.number("?Grupo")) {
      show_group();
    } else if (field() == w.number("?Regla")) {
      int row = w.selected(w.number("?Controles"));
      if (row >= 1) {
        // The field holds the chosen text, which is looked up in `kRuleNames` to get the rule.
        // List rows count from 1 and the vector from 0, so row 3 changes element 2.
        for (int r = 0; r < 4; ++r)
          if (f_.regla == kRuleNames[r])
            rules_[shown_][static_cast<std::size_t>(row - 1)] = static_cast<Rule>(r);
        changed_[shown_] = true;
        show_rows();
      }
    }
    return rt::Level::GoOn;
  }

  int TakeNewSelection() override {
    if (field() == window()->number("?Controles")) show_rule();
    return rt::Level::GoOn;
  }

  // Each changed group is saved in a transaction of its own. A group's mark is cleared once it is
  // stored, so when a later group fails and the user tries again, the groups already written are
  // skipped. Returning false reports that the save did not go through.
  bool Accept() override {
    if (!can_save_) return false;
    rt::data::Status st;
    std::shared_ptr<rt::data::Connection> c = rt::data::thread_connection(st);
    if (!c) {
      Tell("No se pudieron guardar las reglas.|" + st.message(), "Seguridad por Control");
      return false;
    }
    for (auto& [group, changed] : changed_) {
      if (!changed) continue;
      std::vector<ControlRule> rules;
      // Every listed control is passed on, those without restriction too, because that is how a
      // rule set back to None gets its row deleted.
      for (std::size_t i = 0; i < controls_.size(); ++i)
        rules.push_back(stored(controls_[i], rules_[group][i]));
      st = save_control_rules(*c, app_, f_.procedimiento.view(), group, rules);
      if (!st.ok()) {
        Tell("No se pudieron guardar las reglas del grupo " + group + ".|" + st.message(),
             "Seguridad por Control");
        return false;
      }
      changed = false;
    }
    return true;
  }

 private:
  // Loads the group's rules the first time it is shown; false when the store cannot be read, and
  // the group shown before stays.
  bool show_group() {
    const std::string g = store_key(f_.grupo.view());
    // A group already loaded is not read again, so its unsaved changes survive switching to
    // another group and back.
    if (!rules_.count(g)) {
      std::vector<ControlRule> found;
      if (rt::data::Status st = control_rules(app_, f_.procedimiento.view(), g, found); !st.ok()) {
        Tell("No se pudieron leer las reglas del grupo " + g + ".|" + st.message(), "Seguridad por Control");
        // `shown_` still names the previous group at this point, so the field returns to it.
        // Nothing was added to `rules_`, and choosing the group again repeats the read.
        f_.grupo = shown_;
        window()->display(window()->number("?Grupo"));
        return false;
      }
      std::vector<Rule>& rules = rules_[g];
      rules.assign(controls_.size(), Rule::None);
      for (const ControlRule& r : found)
        for (std::size_t i = 0; i < controls_.size(); ++i)
          if (store_key(controls_[i]) == r.control) rules[i] = rule_of(r);
    }
    shown_ = g;
    show_rows();
    rt::ui::Window& w = *window();
    // With no row selected, `show_rule` would leave the previous rule's text in the field.
    if (w.selected(w.number("?Controles")) < 1) w.set_selected(w.number("?Controles"), 1);
    show_rule();
    return true;
  }

  void show_rows() {
    std::vector<std::vector<std::string>> rows;
    const std::vector<Rule>& rules = rules_[shown_];
    for (std::size_t i = 0; i < controls_.size(); ++i)
      rows.push_back({controls_[i], kRuleNames[static_cast<int>(rules[i])]});
    window()->set_rows(window()->number("?Controles"), std::move(rows));
  }

  void show_rule() {
    rt::ui::Window& w = *window();
    int row = w.selected(w.number("?Controles"));
    if (row >= 1) f_.regla = kRuleNames[static_cast<int>(rules_[shown_][static_cast<std::size_t>(row - 1)])];
    w.display(w.number("?Regla"));
  }

  EditorFields& f_;
  std::vector<std::string> controls_, groups_;
  std::string app_;
  bool can_save_;
  std::string shown_;                               // the group whose rules are on the screen
  std::map<std::string, std::vector<Rule>> rules_;  // per group, one per control
  std::map<std::string, bool> changed_;
};

}  // namespace

// The checks run from cheap to costly: mode and procedure, controls, the user's right, groups, and
// the window last. Web-host mode leaves at once, since nobody could use the editor there.
void KEP045(rt::Queue<KEPQUEUECTL_t>& controls, rt::Queue<KEPQUEUECMP_t>&) {
  if (web_host_mode()) return;
  const std::string caption = "Seguridad por Control";
  const std::string procedure = rt::clip(KEP_PROCESO.get().view()), app = KEP_APLICACION.get().str();
  if (procedure.empty()) return;
  std::vector<std::string> names;
  for (const KEPQUEUECTL_t& c : controls.rows()) {
    std::string name = c.NOMBRECONTROL.clip();
    bool seen = name.empty();
    // Names that differ just in case share one key in the store, so they must be one row here. The
    // first spelling found is the one shown.
    for (const std::string& n : names) seen = seen || store_key(n) == store_key(name);
    if (!seen) names.push_back(name);
  }
  if (names.empty()) {
    detail::notice("La ventana de " + procedure + " no tiene controles sujetos a reglas.", caption,
                   rt::ui::Icon::Information);
    return;
  }
  Rights rights;
  if (rt::data::Status st = find_rights(KEP_USUARIO.get().view(), app, "KEP045", rights);
      !st.ok() || !rights.granted) {
    detail::notice(st.ok()
                       ? "El usuario " + KEP_USUARIO.get().str() + " no tiene derecho a definir la seguridad."
                       : "No se pudieron leer los derechos del usuario.|" + st.message(),
                   caption);
    return;
  }
  std::vector<std::string> groups;
  if (rt::data::Status st = group_names(groups); !st.ok()) {
    detail::notice("No se pudieron leer los grupos de usuarios.|" + st.message(), caption,
                   rt::ui::Icon::Hand);
    return;
  }
  const std::string own = store_key(KEP_GRUPO.get().view());
  // The user's own group may be missing from the group table; it is added at the front so that the
  // starting choice below is in the list. `group_names` returns keys, so both sides compare in the
  // same form.
  if (!own.empty() && std::find(groups.begin(), groups.end(), own) == groups.end())
    groups.insert(groups.begin(), own);
  if (groups.empty()) {
    detail::notice("No hay grupos de usuarios definidos.", caption);
    return;
  }
  EditorFields f;
  f.procedimiento = procedure;
  f.grupo = own.empty() ? groups.front() : own;
  rt::Bindings vars;
  vars.bind_value("LOC:PROCEDIMIENTO", f.procedimiento);
  vars.bind_value("LOC:GRUPO", f.grupo);
  vars.bind_value("LOC:REGLA", f.regla);
  auto made = rt::ui::Window::create("KEP045", "WINDOW", vars, {"KEP045"});
  if (!made) {
    detail::notice("No se pudo abrir el editor de seguridad|" + made.error, caption, rt::ui::Icon::Hand);
    return;
  }
  // Being granted the procedure lets the user look; saving also needs at least one of the add,
  // change or delete flags.
  SecurityEditor editor(*made.window, f, std::move(names), std::move(groups), app,
                        rights.adi || rights.mod || rights.bor);
  editor.Run();
}

}  // namespace kep55
