/*
 * Drives a parameter window on top of the window manager and records what happens in public
 * members that a test reads afterwards. Init opens the window and registers its buttons, toolbar,
 * translator and resizer, Ask fills in the defaults, and the two event handlers call the base
 * first, then note the event and react to it. The test's settings must be in place before the
 * window runs. Control numbers tie the code to the layout of the window.
 */
#include "test_dialog.h"

#include "classlib_test_vars.h"
#include "rt/text.h"
#include "rt/thread.h"

namespace cltest {

namespace {
// The order here is also the order of the flags in each entry of `option_controls`.
constexpr int kToggled[] = {2, 4, 11, 12, 13, 14};
}

int TestDialog::Init() {
  // The request is copied before the globals are cleared further down; after that only this member
  // still holds it.
  Request = rt::GLOBALREQUEST.get();
  if (int level = WindowManager::Init(); level != rt::Level::GoOn) return level;
  FirstField = 1;
  VCRRequest = &rt::VCRREQUEST;
  AddItem(toolbar);
  rt::GLOBALREQUEST = 0;
  rt::GLOBALRESPONSE = 0;
  if (translator_item) AddItem(*translator_item);
  // Without the right Init ends before FilesOpened is set and before the window opens.
  if (!rights) return rt::Level::Fatal;
  AddItem(window()->number("?Close"), rt::RequestCancelled);
  if (complete_on_report) AddItem(window()->number("?Button3"), rt::RequestCompleted);
  FilesOpened = 1;
  Open();
  window()->alert(rt::ui::Key::AltF12);
  window()->alert(rt::ui::Key::AltF11);
  // The resizer is set up once the window is open, with the strategy and minimum the test chose.
  resizer.Init(resize_strategy, resize_min, 0);
  resizer.SetParentDefaults();
  AddItem(resizer);
  SetAlerts();
  return rt::Level::GoOn;
}

void TestDialog::Ask() {
  // Set before the base starts asking, so these defaults replace whatever the variables held when
  // the window was started.
  TST_CLASIF_INF = "Concepto";
  TST_TIPO_INF = "Detallado";
  WindowManager::Ask();
}

int TestDialog::Kill() {
  if (int level = WindowManager::Kill(); level != rt::Level::GoOn) return level;
  if (FilesOpened) files_closed = true;
  return rt::Level::GoOn;
}

rt::BYTE TestDialog::Run(rt::USHORT number, rt::BYTE request) {
  // Without rights the lookup itself becomes view-only: Run(1, RequestSelect) is recorded as 1
  // with RequestViewOnly. The test two lines down is about the window's own request, not this one.
  if (rights_sum == 0) request = rt::RequestViewOnly;
  WindowManager::Run(number, request);
  if (Request == rt::RequestViewOnly) return rt::RequestCancelled;
  rt::GLOBALREQUEST = request;
  lookups.emplace_back(number, request);
  return rt::RequestCancelled;  // no list behind it in this test
}

int TestDialog::TakeAccepted() {
  int rv = WindowManager::TakeAccepted();
  accepted.push_back(field());
  // Visibility is noted before the switch acts, so choosing "Sumario" shows its effect only in the
  // entry of the next accepted event.
  std::vector<bool> shown;
  for (int n : kToggled) shown.push_back(window()->visible(n));
  option_controls.push_back(shown);
  switch (field()) {
    case 1:  // the report type shows or hides the classification and the range
      // Everything is shown first and hidden again only for "Sumario", so a change back to another
      // type needs no case of its own.
      for (int n : kToggled) window()->unhide(n);
      if (TST_TIPO_INF.get() == "Sumario")
        for (int n : kToggled) window()->hide(n);
      break;
    case 7:
      typed_nomina.push_back(window()->variable(7)->text());
      break;
    case 9:
      // Update runs before the lookup and Reset after it, so the window's entries are stored first
      // and refreshed at the end.
      Update();
      Run(1, rt::RequestSelect);
      Reset(1);
      break;
    case 17:
      Update();
      // "Detallado" leads to one of two reports by classification, "Sumario" to a single one
      // whatever the classification; another type adds nothing.
      if (TST_TIPO_INF.get().str() == "Detallado")
        reports.push_back(TST_CLASIF_INF.get().str() == "Concepto" ? "WEL:ACU610R" : "WEL:ACU620R");
      else if (TST_TIPO_INF.get().str() == "Sumario")
        reports.push_back("WEL:ACU610SR");
      break;
  }
  return rv;
}

int TestDialog::TakeWindowEvent() {
  int rv = WindowManager::TakeWindowEvent();
  if (event().type != rt::ui::EventType::AlertKey) return rv;
  int level = rv;
  if (event().key == rt::ui::Key::AltF11) {
    // Colons become underscores: the key "test:comp" is recorded as "test_comp".
    std::string doc = key_;
    for (char& c : doc)
      if (c == ':') c = '_';
    documents.push_back(doc);
  } else if (event().key == rt::ui::Key::AltF12) {
    unsigned answer = Message(rt::ui::MessageBox{
        "Define Seguridad en ZELK| para el Procedimiento :| ? " + key_, "ZELK VERSION " + rt::clip("3.1   "),
        rt::ui::Icon::Information, rt::ui::ButtonYes | rt::ui::ButtonCancel, rt::ui::ButtonCancel});
    // Yes keeps the level the base gave; any other answer turns it into Notify.
    if (answer == rt::ui::ButtonYes)
      ++security_editor;
    else
      level = rt::Level::Notify;
  }
  window_levels.push_back(level);
  return level;
}

}  // namespace cltest
