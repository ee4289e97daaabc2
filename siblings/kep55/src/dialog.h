// The frame of KEP55's dialogs: a window of this library's layouts run by a window manager on the
// caller's thread, ended by its accepting button (when Accept() agrees) or by its cancel button.
#pragma once

#include <string>

#include "rt/window_manager.h"

namespace kep55::detail {

class Dialog : public rt::WindowManager {
 public:
  explicit Dialog(rt::ui::Window& w, const char* ok = "?Aceptar", const char* cancel = "?Cancelar");

  int Init() override;
  int TakeAccepted() override;

 protected:
  // The accepting button was pressed: true ends the dialog completed.
  virtual bool Accept() { return true; }
  // Any other accepted control.
  virtual int TakeControl() { return rt::Level::GoOn; }
  // A box over this dialog, then the focus back into `control` (0: where it was).
  void Tell(const std::string& text, const std::string& caption, int control = 0);

 private:
  int ok_, cancel_;
};

}  // namespace kep55::detail
