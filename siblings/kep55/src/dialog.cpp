/*
 * Runs a window until its accepting or cancel button ends it: the constructor resolves the buttons
 * to control numbers, Init registers cancel, and TakeAccepted lets Accept decide the rest.
 */
#include "dialog.h"

namespace kep55::detail {

Dialog::Dialog(rt::ui::Window& w, const char* ok, const char* cancel)
    : WindowManager(w), ok_(w.number(ok)), cancel_(w.number(cancel)) {}

int Dialog::Init() {
  if (int level = WindowManager::Init(); level != rt::Level::GoOn) return level;
  Open();
  if (cancel_) AddItem(cancel_, rt::RequestCancelled);
  return rt::Level::GoOn;
}

int Dialog::TakeAccepted() {
  if (ok_ && field() == ok_) {
    Update();
    if (Accept()) SetResponse(rt::RequestCompleted);
    return rt::Level::GoOn;
  }
  // A cancel press may already be ending the dialog here, so TakeControl must not see it.
  if (int level = WindowManager::TakeAccepted(); level != rt::Level::GoOn || ending()) return level;
  return TakeControl();
}

void Dialog::Tell(const std::string& text, const std::string& caption, int control) {
  Message(rt::ui::MessageBox{text, caption, rt::ui::Icon::Exclamation, rt::ui::ButtonOk, rt::ui::ButtonOk});
  if (control && window()) window()->select(control);
}

}  // namespace kep55::detail
