// A parameter window built on the window manager the way the module's windows are: rights at
// Init, the closing button, alert keys, toolbar, translator and resizer, defaults in Ask, and a
// TakeAccepted that toggles option controls and routes "Informe".
#pragma once

#include <string>
#include <vector>

#include "rt/resizer.h"
#include "rt/toolbar.h"
#include "rt/translator.h"
#include "rt/window_manager.h"

namespace cltest {

class TestDialog : public rt::WindowManager {
 public:
  TestDialog(rt::ui::Window& w, std::string procedure_key)
      : WindowManager(w), key_(std::move(procedure_key)) {}

  // What the test sets up.
  bool rights = true;               // the right to the procedure
  rt::BYTE rights_sum = 1;          // 0: lookups get the view-only request
  bool complete_on_report = false;  // "Informe" registered as a completing button
  rt::TranslatorClass* translator_item = nullptr;
  rt::BYTE resize_strategy = rt::WindowResizeClass::AppResize;
  rt::BYTE resize_min = 0;

  // What the window did.
  std::vector<int> accepted;                             // controls seen by TakeAccepted
  std::vector<std::vector<bool>> option_controls;        // visibility of 2, 4, 11..14 at each accepted event
  std::vector<std::string> reports;                      // reports "Informe" routed to
  std::vector<std::string> typed_nomina;                 // the payroll entry's variable after it was taken
  std::vector<int> window_levels;                        // what TakeWindowEvent answered to alert keys
  std::vector<std::pair<rt::USHORT, rt::BYTE>> lookups;  // Run(number, request) that opened a list
  std::vector<std::string> documents;                    // Alt+F11
  int security_editor = 0;                               // Alt+F12 answered Yes
  bool files_closed = false;

  int Init() override;
  void Ask() override;
  int Kill() override;
  rt::BYTE Run(rt::USHORT number, rt::BYTE request) override;
  using WindowManager::Run;
  int TakeAccepted() override;
  int TakeWindowEvent() override;

  rt::ToolbarClass toolbar;
  rt::WindowResizeClass resizer;

 private:
  std::string key_;
};

}  // namespace cltest
