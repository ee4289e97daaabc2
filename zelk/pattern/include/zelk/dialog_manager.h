// The standard parameter window: rights check, files, per-control rules, lookups through the
// module's selection lists, range rules, option toggles, routing "Informe" to a report on the
// window's thread, Alt+F11 (the procedure's document) and Alt+F12 (the per-control security
// editor). The menu, the parameter windows, the selection lists and the form are this manager
// over their DialogSpec; a window overrides an operation only where it does something of its own.
//
//   void WEL_MEN03052(std::string_view) { zelk::RunDialog(men03052_spec()); }
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kep55/kep55.h"
#include "rt/queue.h"
#include "rt/registry.h"
#include "rt/resizer.h"
#include "rt/toolbar.h"
#include "rt/window_manager.h"
#include "vord55/globals.h"
#include "zelk/dialog_spec.h"

namespace rt::data {
class FileManager;
}

namespace zelk {

// The text of the Alt+F12 question for a procedure.
std::string security_question(std::string_view procedure_key);

class DialogManager : public rt::WindowManager {
 public:
  // `vars` are the procedure's own names (locals) over the registry; they must outlive the manager.
  DialogManager(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars = nullptr);
  ~DialogManager() override;

  const DialogSpec& form() const { return spec_; }
  const std::string& ProcedureKey() const { return spec_.procedure_key; }

  // The class library's objects every window owns.
  rt::ToolbarClass WindowToolbar;
  rt::WindowResizeClass WindowResizer;
  rt::BYTE RightsSum = 0;
  rt::Queue<kep55::KEPQUEUECTL_t> KEPQUEUECTL;
  rt::Queue<kep55::KEPQUEUECMP_t> KEPQUEUECMP;  // never filled
  rt::String<255> DocumentName;

  int Init() override;
  void Ask() override;
  int Kill() override;
  rt::BYTE Run(rt::USHORT number, rt::BYTE request) override;
  using rt::WindowManager::Run;
  int TakeAccepted() override;
  int TakeWindowEvent() override;

  // The per-control rules of the user's group over form().control_names.
  void ApplyControlRights();

  // Lookups. Each answers a level: Notify (5) when the focus went back into the entry.
  int CheckLookupValue(const FileLookup& lookup);
  int CheckLookupValue(const DirectLookup& lookup);
  int PickLookupValue(const FileLookup& lookup);
  int PickLookupValue(const DirectLookup& lookup);
  int CheckLookupValue(const CodeTableLookup& lookup);
  int PickLookupValue(const CodeTableLookup& lookup);
  void ApplyRangeRule(const RangeRule& rule);

  // The code of a classification in its code table: `entry` is the classification's GLO:QCL
  // entry (its name is the table's index; IND_CIA set: kept per company, DTX of GLO:CIAUSR;
  // otherwise shared, DTS), `end` the entry's range end that carries the code. GLO:INDICE is
  // set to the classification. Pick always opens the list at the code; Check opens it only when
  // the code is missing, and raises LookupCancelled when the list was left without a choice.
  // A chosen code replaces `end`; the window's response is the list's.
  void PickCodeTableValue(vord55::QCL_Record& entry, rt::CString<21>& end);
  void CheckCodeTableValue(vord55::QCL_Record& entry, rt::CString<21>& end);
  rt::LONG LookupCancelled = 0;
  void ToggleOptionControls(const Toggle& toggle);
  // Calls the first route that holds on this thread; a procedure not in this build is told to the
  // user. Answers the procedure called, empty when no route held.
  std::string RouteReport(const Router& router);

  // The request every selection list gets: select (4), or view only (6) when the user's rights
  // for the procedure sum to 0. The direct lookups get it too, so that a view-only user never
  // opens a list in select mode.
  rt::BYTE LookupRequest() const;

 protected:
  // Init step 12: the window's files; a failure has been reported and keeps the window closed.
  virtual int OpenFiles();
  virtual void CloseFiles();
  // Init step 14: defaults and list texts of the window's own, after it opened.
  virtual void PrimeWindow() {}
  // The variable of that name (the procedure's bindings first); nullptr when there is none.
  rt::Variable* variable(std::string_view name) const;
  std::string text_of(std::string_view name) const;
  // Fetches the file's record by the key from what the buffer holds; true when found.
  bool fetch(const std::string& file, const std::string& key);

 private:
  bool entry_blank_and_optional(int control) const;
  // The code-table lookup's GLO:QCL entry, copied; false when the queue has none.
  static bool classification_entry(const std::string& name, vord55::QCL_Record& entry);
  bool code_table_list(vord55::QCL_Record& entry, rt::CString<21>& end, bool check);
  void copy(const std::vector<Copy>& copies);
  const DirectTarget* target(const DirectLookup& lookup) const;

  const DialogSpec& spec_;
  const rt::Bindings* vars_;
  bool related_opened_ = false;
  std::vector<rt::data::FileManager*> used_;
};

// The body of a window procedure: opens the form's structure from its layout with `vars`, runs
// a manager of type M over it and leaves the response in GLOBALRESPONSE (1 completed,
// 2 cancelled). A layout that cannot be opened is reported and answers cancelled.
template <class M = DialogManager, class... Args>
rt::BYTE RunDialog(const DialogSpec& form, const rt::Bindings& vars, Args&&... args);
rt::BYTE RunDialog(const DialogSpec& form);

// Opens the window of the form; reports the failure and answers null.
std::unique_ptr<rt::ui::Window> OpenDialogWindow(const DialogSpec& form, const rt::Bindings& vars);

template <class M, class... Args>
rt::BYTE RunDialog(const DialogSpec& form, const rt::Bindings& vars, Args&&... args) {
  std::unique_ptr<rt::ui::Window> w = OpenDialogWindow(form, vars);
  if (!w) {
    rt::GLOBALRESPONSE = rt::RequestCancelled;
    return rt::RequestCancelled;
  }
  M manager(*w, form, &vars, std::forward<Args>(args)...);
  rt::BYTE response = manager.Run();
  rt::GLOBALRESPONSE = response;
  return response;
}

}  // namespace zelk
