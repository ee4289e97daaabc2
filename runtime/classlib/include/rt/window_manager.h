// The window manager of the class library: every window, selection list, form and the menu derive
// from it and override what their procedure says differs. Run() is Init, the event loop (Ask)
// and Kill; it answers the window's response (1 completed, 2 cancelled).
//
//   class DialogManager : public rt::WindowManager {
//     int Init() override;          // rights, files, Open(window), alert keys, ...
//     int TakeAccepted() override;  // base first, then the window's own controls
//   };
//   auto made = rt::ui::Window::create("ZELK003", "WINDOW", vars, {.procedure = "WEL:MEN03052"});
//   DialogManager dm(*made.window);
//   rt::GLOBALRESPONSE = dm.Run();
#pragma once

#include <vector>

#include "rt/error.h"
#include "rt/thread.h"
#include "rt/ui/display.h"
#include "rt/ui/window.h"

namespace rt {

class WindowManager;
class ToolbarClass;
class TranslatorClass;
class WindowResizeClass;

// Something a window manager carries along and asks about every event: the toolbar, the resizer,
// a browse. It serves its manager from AddItem until the manager's Kill.
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  // The manager's window is open (called at once when it already was).
  virtual void Open() {}
  virtual void Kill() {}
  virtual void Reset(BYTE force) { (void)force; }
  virtual void SetAlerts() {}
  virtual void Update() {}
  // Sees each event before the manager; a level other than GoOn means it took the event.
  virtual int TakeEvent() { return Level::GoOn; }

 protected:
  WindowManager* manager() const { return manager_; }

 private:
  friend class WindowManager;
  WindowManager* manager_ = nullptr;
};

class WindowManager {
 public:
  WindowManager() = default;
  // The window that Open() opens.
  explicit WindowManager(ui::Window& window) : window_(&window) {}
  virtual ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // State the derived windows use.
  BYTE Request = RequestNone;  // copied from GLOBALREQUEST by the window's Init
  BYTE Response = 0;           // 0 until the window ends
  int FirstField = 0;          // control that gets the focus when the loop starts
  ErrorClass* Errors = nullptr;
  ThreadGlobal<BYTE>* VCRRequest = nullptr;
  BYTE FilesOpened = 0;

  // The operations, in the order of the base's slots.
  virtual void Ask();  // the event loop, until the window ends
  virtual int Init();
  virtual int Kill();   // not a GoOn level when the window was not initialised or already killed
  virtual void Open();  // the window given to the constructor
  virtual void Open(ui::Window& window);
  virtual void PrimeFields();
  virtual int PrimeUpdate();
  virtual void Reset(BYTE force = 0);  // shows the variables again
  virtual void RestoreField(int control);
  virtual BYTE Run();
  // Opens sub-procedure `number` with `request`; the base has none and answers cancelled.
  virtual BYTE Run(USHORT number, BYTE request);
  virtual void SetAlerts();
  virtual void SetResponse(BYTE response);  // and ends the window
  virtual int TakeAccepted();
  virtual int TakeCompleted();
  virtual int TakeCloseEvent();
  virtual int TakeEvent();
  virtual int TakeFieldEvent();
  virtual int TakeNewSelection();
  virtual int TakeNotify(long code, long param);
  virtual int TakeRejected();
  virtual int TakeSelected();
  virtual int TakeWindowEvent();
  virtual void Update();  // takes every entry's typed value into its variable
  virtual void TakeDisableButton();
  // Record actions of a form. The module edits no records, so the base has nothing to do; a
  // form that saves defines them.
  virtual void InsertAction();
  virtual void ChangeAction();
  virtual void DeleteAction();
  virtual int SaveOnChangeAction();
  virtual int SaveOnInsertAction();

  void AddItem(ToolbarClass& toolbar);
  void AddItem(TranslatorClass& translator);
  void AddItem(WindowResizeClass& resizer);
  void AddItem(WindowComponent& component);
  // A button that ends the window with `action` as its response (2: cancelled; 1: completed,
  // after Update).
  void AddItem(int control, BYTE action);

  ui::Window* window() const { return window_; }
  const ui::Event& event() const { return event_; }
  int field() const { return event_.control; }  // the control of the current event
  bool ending() const { return ending_; }
  TranslatorClass* translator() const { return translator_; }

 protected:
  // Shows a box for the current thread's window and waits for the answer.
  unsigned Message(const ui::MessageBox& box);

 private:
  void attach(WindowComponent& c);

  ui::Window* window_ = nullptr;
  ui::Event event_;
  std::vector<WindowComponent*> components_;
  std::vector<std::pair<int, BYTE>> buttons_;
  TranslatorClass* translator_ = nullptr;
  bool inited_ = false, killed_ = false, ending_ = false;
};

}  // namespace rt
