/*
 * Runs a dialog described by data: DialogSpec names its files, lookups, toggles and report routes,
 * and one class interprets them. Init checks the user's rights, opens files and window and applies
 * the control rights; Kill closes the files again. In between, an accepted control is matched
 * against the tables of the spec, which leads to a code being checked, a list opened, controls
 * shown or hidden, or a report started. Lists answer through the globals GLOBALREQUEST and
 * GLOBALRESPONSE, so these are set just before a list is called and the response is read right
 * after it.
 */
#include "zelk/dialog_manager.h"

#include "quento/quento.h"
#include "rt/data/manager.h"
#include "rt/number.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/files.h"
#include "vord55/vord55.h"
#include "zelk/control_rights.h"
#include "zelk/library.h"
#include "zelk/procedures.h"

namespace zelk {

namespace {
// Error number under which a window that cannot be opened is reported.
constexpr int kWindowNotOpened = 2;
}  // namespace

std::string security_question(std::string_view procedure_key) {
  return "Define Seguridad en ZELK| para el Procedimiento :| ? " + std::string(procedure_key);
}

DialogManager::DialogManager(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars)
    : WindowManager(window), spec_(form), vars_(vars) {}

DialogManager::~DialogManager() = default;

rt::Variable* DialogManager::variable(std::string_view name) const {
  // A dialog with bindings of its own asks only them; without any, names are resolved in the
  // global registry.
  return vars_ ? vars_->find(name) : rt::Registry::global().find(name);
}

std::string DialogManager::text_of(std::string_view name) const {
  rt::Variable* v = variable(name);
  return v ? rt::clip(v->text()) : std::string();
}

rt::BYTE DialogManager::LookupRequest() const {
  return RightsSum == 0 ? rt::RequestViewOnly : rt::RequestSelect;
}

// ---- the operations, in the order they act ----

int DialogManager::Init() {
  if (rt::ErrorClass* e = CurrentErrors()) e->SetProcedureName(spec_.procedure_key);
  // Taken before GLOBALREQUEST is zeroed below, otherwise the caller's request would be lost.
  Request = rt::GLOBALREQUEST.get();
  if (int level = WindowManager::Init(); level != rt::Level::GoOn) return level;
  FirstField = 1;
  VCRRequest = &rt::VCRREQUEST;
  Errors = CurrentErrors();
  AddItem(WindowToolbar);
  rt::GLOBALREQUEST = 0;
  rt::GLOBALRESPONSE = 0;
  AddItem(ModuleTranslator());
  kep55::KEP_PROCESO = spec_.procedure_key;
  // Stays ahead of OpenFiles and Open, so that a refused user leaves no file or window open.
  if (kep55::O_VERIFI(kep55::KEP_USUARIO.get().view(), kep55::KEP_APLICACION.get().view(),
                      spec_.procedure_key) == 0)
    return rt::Level::Fatal;
  // The sum matters here as zero or not zero: at zero, LookupRequest and Run turn a selection into
  // a view.
  RightsSum = static_cast<rt::BYTE>(kep55::KEP_A_ADI.get() + kep55::KEP_A_MOD.get() + kep55::KEP_A_BOR.get() +
                                    kep55::KEP_A_VERONLY.get());
  if (int close = spec_.close_button.in(*window())) AddItem(close, rt::RequestCancelled);
  if (int level = OpenFiles(); level != rt::Level::GoOn) return level;
  Open();
  // Files and window are both open by now, so an override may read data and display it, as
  // ClassificationWindow does.
  PrimeWindow();
  window()->alert(rt::ui::Key::AltF12);
  ApplyControlRights();
  window()->alert(rt::ui::Key::AltF11);
  if (spec_.resizer) {
    WindowResizer.Init(0, 0, 0);
    WindowResizer.SetParentDefaults();
    AddItem(WindowResizer);
  }
  SetAlerts();
  return rt::Level::GoOn;
}

// Each success is noted in related_opened_ or used_. CloseFiles works from these two alone, so a
// failure halfway closes exactly what had been opened.
int DialogManager::OpenFiles() {
  auto fail = [&](const std::string& label, const std::string& why) {
    // Closing comes before the report in case a fatal report does not return.
    CloseFiles();
    if (Errors) Errors->report(rt::Level::Fatal, rt::data::kFileNotFound, why, label);
    return rt::Level::Fatal;
  };
  if (!spec_.relate_file.empty()) {
    const vord55::FileEntry* f = vord55::find_file(spec_.relate_file);
    if (!f) return fail(spec_.relate_file, "El archivo " + spec_.relate_file + " no existe en VORD55.");
    rt::data::RelationManager& relation = f->relate();
    relation.SetOpenRelated();
    // The file manager has reported what went wrong.
    if (!relation.Open().ok()) return rt::Level::Fatal;
    related_opened_ = true;
  }
  for (const std::string& label : spec_.use_files) {
    const vord55::FileEntry* f = vord55::find_file(label);
    if (!f) return fail(label, "El archivo " + label + " no existe en VORD55.");
    rt::data::FileManager& m = f->access();
    if (!m.Open().ok()) {
      CloseFiles();
      return rt::Level::Fatal;
    }
    used_.push_back(&m);
  }
  // With no files in the spec this stays 0, and Kill then skips CloseFiles.
  if (related_opened_ || !used_.empty()) FilesOpened = 1;
  return rt::Level::GoOn;
}

void DialogManager::CloseFiles() {
  // Files close in the reverse of their opening order, the related set last because it was opened
  // first. Both notes are reset, so a second call finds nothing to close.
  for (auto it = used_.rbegin(); it != used_.rend(); ++it) (*it)->Close();
  used_.clear();
  if (related_opened_) {
    if (const vord55::FileEntry* f = vord55::find_file(spec_.relate_file)) f->relate().Close();
    related_opened_ = false;
  }
  FilesOpened = 0;
}

void DialogManager::ApplyControlRights() {
  // KEPQUEUECTL is filled on the way with the control names, which Alt+F12 later hands to KEP045.
  zelk::ApplyControlRights(*window(), spec_.procedure_key, spec_.control_names, Request, &KEPQUEUECTL);
}

void DialogManager::Ask() {
  // Applied right before the event loop, so a default overrides what Init or PrimeWindow left in
  // the variable. A name that resolves to nothing is skipped.
  for (const Preset& p : spec_.ask_defaults)
    if (rt::Variable* v = variable(p.variable)) v->set_text(p.value);
  WindowManager::Ask();
}

rt::BYTE DialogManager::Run(rt::USHORT number, rt::BYTE request) {
  if (RightsSum == 0) request = rt::RequestViewOnly;
  WindowManager::Run(number, request);
  // This tests the dialog's own Request, not the parameter: a dialog that was itself opened for
  // viewing answers "cancelled" without calling a list.
  if (Request == rt::RequestViewOnly) return rt::RequestCancelled;
  rt::GLOBALREQUEST = request;
  // A number without a list answers "cancelled", never the response a former list left.
  rt::GLOBALRESPONSE = 0;
  auto it = spec_.lists.find(number);
  if (it != spec_.lists.end() && it->second) {
    window()->flush();  // the window shows what it took before the list covers it
    it->second();
  }
  return rt::GLOBALRESPONSE.get();
}

int DialogManager::TakeAccepted() {
  int rv = WindowManager::TakeAccepted();
  int n = field();
  // A control the window lacks may also resolve to 0, so going on without a field could match the
  // wrong entry.
  if (n == 0) return rv;
  const rt::ui::Window& w = *window();
  // The first lookup that owns the control ends the search: its entry field has the typed code
  // checked, its button goes to the list. A Notify from the lookup replaces the base class's
  // result; otherwise that result is kept.
  for (const FileLookup& l : spec_.file_lookups) {
    if (l.entry.in(w) == n) return CheckLookupValue(l) == rt::Level::Notify ? rt::Level::Notify : rv;
    if (l.button.in(w) == n) return PickLookupValue(l) == rt::Level::Notify ? rt::Level::Notify : rv;
  }
  for (const DirectLookup& l : spec_.direct_lookups) {
    if (l.entry.in(w) == n) return CheckLookupValue(l) == rt::Level::Notify ? rt::Level::Notify : rv;
    if (l.button.in(w) == n) return PickLookupValue(l) == rt::Level::Notify ? rt::Level::Notify : rv;
  }
  for (const CodeTableLookup& l : spec_.code_table_lookups) {
    if (l.entry.in(w) == n) return CheckLookupValue(l) == rt::Level::Notify ? rt::Level::Notify : rv;
    if (l.button.in(w) == n) return PickLookupValue(l) == rt::Level::Notify ? rt::Level::Notify : rv;
  }
  // Toggles and routers do not end the search, so several may act on the same control.
  for (const Toggle& t : spec_.toggles)
    if (t.control.in(w) == n) ToggleOptionControls(t);
  for (const Router& r : spec_.routers)
    if (r.button.in(w) == n) RouteReport(r);
  return rv;
}

int DialogManager::TakeWindowEvent() {
  int rv = WindowManager::TakeWindowEvent();
  if (event().type != rt::ui::EventType::AlertKey) return rv;
  const std::string& key = spec_.procedure_key;
  std::string app = kep55::KEP_APLICACION.get().str();
  if (event().key == rt::ui::Key::AltF11) {
    DocumentName = document_key(key);
    if (DocumentName.empty()) return rt::Level::Notify;
    kep55::O_TRAERTF(DocumentName.clip(), app, "ZELK", key);
    return rv;
  }
  if (event().key == rt::ui::Key::AltF12) {
    unsigned answer = Message(rt::ui::MessageBox{
        security_question(key), "ZELK VERSION " + kep55::KEP_CNFOPCION.get().clip(),
        rt::ui::Icon::Information, rt::ui::ButtonYes | rt::ui::ButtonCancel, rt::ui::ButtonCancel});
    if (answer != rt::ui::ButtonYes) return rt::Level::Notify;
    // Set again because a report or list run since Init may have put its own key there.
    kep55::KEP_PROCESO = key;
    // The right to define security is checked apart from the right to this dialog, under the name
    // KEP045.
    if (kep55::O_VERIFI(kep55::KEP_USUARIO.get().view(), app, "KEP045") == 0) return rt::Level::Notify;
    kep55::KEP045(KEPQUEUECTL, KEPQUEUECMP);
    return rv;
  }
  return rv;
}

int DialogManager::Kill() {
  // Any answer but GoOn from the base class skips the clean-up below.
  if (int level = WindowManager::Kill(); level != rt::Level::GoOn) return level;
  if (FilesOpened) CloseFiles();
  if (rt::ErrorClass* e = CurrentErrors()) e->SetProcedureName();
  return rt::Level::GoOn;
}

// ---- the window routines ----

bool DialogManager::fetch(const std::string& file, const std::string& key) {
  const vord55::FileEntry* f = vord55::find_file(file);
  if (!f) return false;
  const rt::data::KeyDef* k = f->def->key(key);
  if (!k) return false;
  return f->access().Fetch(*k).ok();
}

bool DialogManager::entry_blank_and_optional(int control) const {
  rt::Variable* v = window()->variable(control);
  // A control without a variable counts as blank. A required control always yields false, so that
  // even a blank value goes through the lookup.
  return (!v || rt::clip(v->text()).empty()) && !window()->required(control);
}

void DialogManager::copy(const std::vector<Copy>& copies) {
  // Pairs run in order, so a later pair can pick up what an earlier one wrote. A pair with an
  // unknown name on either side is skipped.
  for (const Copy& c : copies) {
    rt::Variable* to = variable(c.to);
    rt::Variable* from = variable(c.from);
    if (to && from) to->set_text(from->text());
  }
}

// Just the first pair is compared, but all pairs are copied when the rule holds. In this way one
// test on the main code can carry its companion fields along.
void DialogManager::ApplyRangeRule(const RangeRule& rule) {
  if (rule.copies.empty()) return;
  rt::Variable* to = variable(rule.copies.front().to);
  rt::Variable* from = variable(rule.copies.front().from);
  if (!to || !from) return;
  bool holds = false;
  switch (rule.when) {
    case RangeRule::When::ToBlank:
      holds = rt::clip(to->text()).empty();
      break;
    case RangeRule::When::ToNotAbove:
      // With "to" at 0010 and "from" at 0020 both this rule and ToBelow copy; with both at 0020
      // only this one does.
      holds = rt::compare_padded(to->text(), from->text()) <= 0;
      break;
    case RangeRule::When::ToBelow:
      holds = rt::compare_padded(to->text(), from->text()) < 0;
      break;
    case RangeRule::When::Always:
      holds = true;
      break;
  }
  if (holds) copy(rule.copies);
}

// The typed text goes into the key field and is fetched. If the fetch misses, the list opens and
// its choice comes back through the same key field. A blank optional entry skips all that but
// still gets its dependents and range rule.
int DialogManager::CheckLookupValue(const FileLookup& lookup) {
  int n = lookup.entry.in(*window());
  if (!entry_blank_and_optional(n)) {
    rt::Variable* global = window()->variable(n);
    rt::Variable* key = variable(lookup.key_field);
    if (global && key) {
      // Primed before the key field is written, so that no prime pair can overwrite the typed
      // code.
      copy(lookup.prime);
      key->set_text(global->text());
      if (!fetch(lookup.file, lookup.key)) {
        // Run also answers "cancelled" when no list is registered under the number; the user is
        // then put back on the entry.
        if (Run(lookup.list, rt::RequestSelect) != rt::RequestCompleted) {
          window()->select(n);
          return rt::Level::Notify;
        }
        global->set_text(key->text());
      }
    }
  }
  Reset(0);
  // Copied after the lookup, so that dependents can take fields of the record just fetched or
  // chosen.
  copy(lookup.dependents);
  if (lookup.range) ApplyRangeRule(*lookup.range);
  window()->display();
  return rt::Level::GoOn;
}

// Goes to the list without checking the typed code, which is still put into the key field
// beforehand. A cancelled list leaves the entry as it was, and unlike the check this returns GoOn
// even then.
int DialogManager::PickLookupValue(const FileLookup& lookup) {
  Update();
  rt::Variable* global = window()->variable(lookup.entry.in(*window()));
  rt::Variable* key = variable(lookup.key_field);
  copy(lookup.prime);
  if (global && key) key->set_text(global->text());
  if (Run(lookup.list, rt::RequestSelect) == rt::RequestCompleted && global && key)
    global->set_text(key->text());
  Reset(1);
  copy(lookup.dependents);
  // The button may have a range rule of its own; without one it shares the entry's rule.
  if (const std::optional<RangeRule>& rule = lookup.button_range ? lookup.button_range : lookup.range)
    ApplyRangeRule(*rule);
  window()->display();
  return rt::Level::GoOn;
}

// The selector's current text decides which file the code belongs to. With no matching target the
// entry is accepted unchecked and the button opens nothing. The selector is clipped but t.when is
// not, so trailing blanks in the spec would prevent a match.
const DirectTarget* DialogManager::target(const DirectLookup& lookup) const {
  std::string selector = text_of(lookup.selector);
  for (const DirectTarget& t : lookup.targets)
    if (selector == t.when) return &t;
  return nullptr;
}

int DialogManager::CheckLookupValue(const DirectLookup& lookup) {
  int n = lookup.entry.in(*window());
  const DirectTarget* t = target(lookup);
  if (t && !entry_blank_and_optional(n)) {
    rt::Variable* global = window()->variable(n);
    rt::Variable* key = variable(t->key_field);
    if (global && key) {
      key->set_text(global->text());
      if (!fetch(t->file, t->key)) {
        // This list is called directly and not through Run, so LookupRequest has to supply the
        // view-only case, and the response must be zeroed here for a target without a list to read
        // as cancelled.
        rt::GLOBALREQUEST = LookupRequest();
        rt::GLOBALRESPONSE = 0;
        window()->flush();
        if (t->list) t->list();
        if (rt::GLOBALRESPONSE.get() != rt::RequestCompleted) {
          window()->select(n);
          return rt::Level::Notify;
        }
        global->set_text(key->text());
      }
    }
  }
  if (lookup.range) ApplyRangeRule(*lookup.range);
  window()->display();
  return rt::Level::GoOn;
}

// Unlike the FileLookup form, this does not copy the typed text into the key field before the list
// opens; the field keeps what it held.
int DialogManager::PickLookupValue(const DirectLookup& lookup) {
  Update();
  if (const DirectTarget* t = target(lookup)) {
    rt::Variable* global = window()->variable(lookup.entry.in(*window()));
    rt::Variable* key = variable(t->key_field);
    rt::GLOBALREQUEST = LookupRequest();
    rt::GLOBALRESPONSE = 0;
    window()->flush();
    if (t->list) t->list();
    if (rt::GLOBALRESPONSE.get() == rt::RequestCompleted && global && key) global->set_text(key->text());
  }
  if (lookup.range) ApplyRangeRule(*lookup.range);
  window()->display();
  return rt::Level::GoOn;
}

// ---- code tables ----

bool DialogManager::classification_entry(const std::string& name, vord55::QCL_Record& entry) {
  // A copy: a list the lookup opens waits for the user, and no window holds the shared queue
  // that long. The queue's own buffer is left as it is.
  return vord55::GLO_QCL.with([&](const rt::Queue<vord55::QCL_Record>& q) {
    // Queue positions start at 1, hence the inclusive upper bound.
    for (std::size_t pos = 1; pos <= q.records(); ++pos)
      if (q.row(pos).CLASIFICA.str() == name) {
        entry = q.row(pos);
        return true;
      }
    return false;
  });
}

// The code looked up first when `check` says so; otherwise, or when it is missing, the list.
// True when the code was found or one was chosen.
bool DialogManager::code_table_list(vord55::QCL_Record& entry, rt::CString<21>& end, bool check) {
  using namespace vord55;
  GLO_INDICE = entry.CLASIFICA.view();
  // A non-zero IND_CIA selects DTX, searched by company, index and code; zero selects DTS, which
  // has no company in its key.
  const bool per_company = entry.IND_CIA != 0;
  if (per_company) {
    Access_DTX.clear();
    DTX.CIA = GLO_CIAUSR.get().view();
    DTX.INDICE = entry.CLASIFICA.view();
    // The key fields are filled even when nothing is to be fetched, so the list opens with them
    // set.
    DTX.CODIGO = end.view();
    if (check && Access_DTX.Fetch(DTX_DTXLLAVE)) return true;
  } else {
    Access_DTS.clear();
    DTS.INDICE = entry.CLASIFICA.view();
    DTS.CODIGO = end.view();
    if (check && Access_DTS.Fetch(DTS_DTSLLAVE)) return true;
  }
  rt::GLOBALREQUEST = LookupRequest();
  rt::GLOBALRESPONSE = 0;
  if (per_company)
    quento::QUENTO_BRWDTX();
  else
    quento::QUENTO_BRWDTS();
  Response = rt::GLOBALRESPONSE.get();
  if (Response != rt::RequestCompleted) return false;
  // The chosen code is read from the record buffer the list left behind, so nothing may touch DTX
  // or DTS between the list and this line.
  end = per_company ? DTX.CODIGO.view() : DTS.CODIGO.view();
  return true;
}

void DialogManager::PickCodeTableValue(vord55::QCL_Record& entry, rt::CString<21>& end) {
  // The result can be ignored: a cancelled list leaves `end` unchanged, and the caller writes the
  // same code back.
  code_table_list(entry, end, false);
}

void DialogManager::CheckCodeTableValue(vord55::QCL_Record& entry, rt::CString<21>& end) {
  LookupCancelled = 0;
  if (!code_table_list(entry, end, true)) LookupCancelled = 1;
}

int DialogManager::CheckLookupValue(const CodeTableLookup& lookup) {
  const int n = lookup.entry.in(*window());
  if (!entry_blank_and_optional(n)) {
    vord55::QCL_Record entry;
    rt::Variable* global = window()->variable(n);
    // A classification absent from the queue leaves the entry unchecked and skips the range rule
    // and the display as well.
    if (!global || !classification_entry(lookup.classification, entry)) return rt::Level::GoOn;
    // `end` refers into the local copy, so the typed code never reaches the shared queue. The
    // result goes back to the window through global->set_text alone.
    rt::CString<21>& end = lookup.end == CodeTableLookup::End::Desde ? entry.DESDE : entry.HASTA;
    end = global->text();
    CheckCodeTableValue(entry, end);
    if (LookupCancelled) {
      window()->select(n);
      return rt::Level::Notify;
    }
    global->set_text(end.str());
  }
  if (lookup.range) ApplyRangeRule(*lookup.range);
  window()->display();
  return rt::Level::GoOn;
}

int DialogManager::PickLookupValue(const CodeTableLookup& lookup) {
  Update();
  vord55::QCL_Record entry;
  rt::Variable* global = window()->variable(lookup.entry.in(*window()));
  if (!global || !classification_entry(lookup.classification, entry)) return rt::Level::GoOn;
  rt::CString<21>& end = lookup.end == CodeTableLookup::End::Desde ? entry.DESDE : entry.HASTA;
  end = global->text();
  PickCodeTableValue(entry, end);
  global->set_text(end.str());
  if (lookup.range) ApplyRangeRule(*lookup.range);
  Reset(1);
  return rt::Level::GoOn;
}

void DialogManager::ToggleOptionControls(const Toggle& toggle) {
  rt::ui::Window& w = *window();
  // The whole group is shown first, so that an option that no longer matches brings its controls
  // back.
  for (const Ctl& c : toggle.group) w.unhide(c.in(w));
  rt::Variable* option = w.variable(toggle.control.in(w));
  std::string value = option ? rt::clip(option->text()) : std::string();
  for (const std::string& h : toggle.hide_when)
    if (value == h) {
      for (const Ctl& c : toggle.group) w.hide(c.in(w));
      break;
    }
}

// The first route whose conditions all hold is taken, so narrow routes must stand before broad
// ones, and a route without conditions catches everything left. The procedure's name is returned
// even if it could not be called; an empty string means no route matched.
std::string DialogManager::RouteReport(const Router& router) {
  Update();
  for (const Route& r : router.routes) {
    bool holds = true;
    for (const Preset& c : r.when) {
      std::string v = text_of(c.variable);
      // Both sides are clipped, so trailing blanks in the spec do not matter here.
      std::string want = rt::clip(c.value);
      if (router.ignore_case ? !rt::equal_nocase(v, want) : v != want) {
        holds = false;
        break;
      }
    }
    if (!holds) continue;
    // The report starts as the menu would start it: with no request of its own.
    rt::GLOBALREQUEST = 0;
    CallResult called = call_procedure(r.procedure);
    if (called == CallResult::NotBuilt || called == CallResult::Unknown) tell_not_built(r.procedure);
    if (window()->is_open()) window()->display();
    return r.procedure;
  }
  return {};
}

// ---- the procedure body ----

std::unique_ptr<rt::ui::Window> OpenDialogWindow(const DialogSpec& form, const rt::Bindings& vars) {
  std::string procedure = form.procedure.empty() ? form.procedure_key : form.procedure;
  auto made = rt::ui::Window::create(form.module, form.structure, vars, {procedure});
  if (made) return std::move(made.window);
  // The failure is reported as fatal; should the report return, the caller receives nullptr.
  if (rt::ErrorClass* e = CurrentErrors())
    e->report(rt::Level::Fatal, kWindowNotOpened,
              "No se puede abrir la ventana " + form.structure + " de " + form.module + ": " + made.error,
              form.module);
  return nullptr;
}

rt::BYTE RunDialog(const DialogSpec& form) {
  rt::Bindings none;
  return RunDialog<DialogManager>(form, none);
}

}  // namespace zelk
