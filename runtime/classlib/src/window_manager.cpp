/*
 * Runs a window from opening to closing and answers with the request's outcome. Run goes through
 * Init, the event loop in Ask and then Kill; Ask loops only if the window was opened before it.
 * Attached components see each event first, and the manager's own handlers get it only when they
 * all answer GoOn. The window, components and translator are held by pointer and not owned, so
 * they must stay alive while the manager uses them.
 */
#include "rt/window_manager.h"

#include <algorithm>

#include "rt/resizer.h"
#include "rt/toolbar.h"
#include "rt/translator.h"
#include "rt/ui/display.h"

namespace rt {

// Components may already be gone (members of a derived manager die first): not touched here.
WindowManager::~WindowManager() = default;

void WindowManager::Ask() {
  if (!window_ || !window_->is_open() || ending_) return;
  window_->display();  // what the window's Init and Ask set before the loop
  if (FirstField) window_->select(FirstField);
  while (!ending_) {
    event_ = window_->next_event();
    // Fatal leaves the loop at once; otherwise it runs until ending_ is set.
    if (TakeEvent() == Level::Fatal) break;
  }
}

int WindowManager::Init() {
  // A second Init without a Kill between answers Notify, which makes Run skip Ask. After Kill,
  // Init starts afresh with Response 0.
  if (inited_ && !killed_) return Level::Notify;
  inited_ = true;
  killed_ = false;
  ending_ = false;
  Response = 0;
  return Level::GoOn;
}

int WindowManager::Kill() {
  if (!inited_ || killed_) return Level::Notify;
  killed_ = true;
  for (auto* c : components_) {
    c->Kill();
    // Cleared only after the component's Kill, which can therefore still reach the manager.
    // Components must be attached again before another run.
    c->manager_ = nullptr;
  }
  components_.clear();
  if (window_) window_->close();
  return Level::GoOn;
}

void WindowManager::Open() {
  if (window_) Open(*window_);
}

void WindowManager::Open(ui::Window& window) {
  window_ = &window;
  // Translating before open() means the window opens with its translated texts.
  if (translator_) translator_->TranslateWindow(window);
  window.open();
  // Components follow the window's open(), so the resizer records the rectangles of the open
  // window.
  for (auto* c : components_) c->Open();
  TakeDisableButton();
}

void WindowManager::PrimeFields() {}

int WindowManager::PrimeUpdate() {
  return Level::GoOn;
}

void WindowManager::Reset(BYTE force) {
  // Components reset before the display, so the window shows what they changed.
  for (auto* c : components_) c->Reset(force);
  if (window_) window_->display();
}

void WindowManager::RestoreField(int control) {
  if (window_) window_->display(control);
}

BYTE WindowManager::Run() {
  if (Init() == Level::GoOn) Ask();
  // Kill runs whatever Init answered, so a window opened by then is still closed. It leaves
  // Response alone, which is read next.
  Kill();
  return Response == 0 ? RequestCancelled : Response;
}

BYTE WindowManager::Run(USHORT number, BYTE request) {
  (void)number, (void)request;
  return RequestCancelled;
}

void WindowManager::SetAlerts() {
  for (auto* c : components_) c->SetAlerts();
}

void WindowManager::SetResponse(BYTE response) {
  Response = response;
  // With an open window the loop goes on until TakeCloseEvent handles the posted event. Without
  // one there is nothing to post to, and ending_ makes a later Ask return at once.
  if (window_ && window_->is_open())
    window_->post(ui::make_event(ui::EventType::CloseWindow));
  else
    ending_ = true;
}

int WindowManager::TakeAccepted() {
  for (auto& [control, action] : buttons_) {
    if (control != field()) continue;
    // Completing goes through TakeCompleted so that Update runs before the response is set; other
    // actions skip the update.
    if (action == RequestCompleted) return TakeCompleted();
    SetResponse(action);
    return Level::GoOn;
  }
  return Level::GoOn;
}

int WindowManager::TakeCompleted() {
  Update();
  SetResponse(RequestCompleted);
  return Level::GoOn;
}

int WindowManager::TakeCloseEvent() {
  // A response set earlier by SetResponse survives; closing the window without one counts as
  // cancelled.
  if (Response == 0) Response = RequestCancelled;
  ending_ = true;
  return Level::GoOn;
}

int WindowManager::TakeEvent() {
  // The first answer other than GoOn ends the handling of this event. A component must not call
  // Kill from here, as that empties the list being walked.
  for (auto* c : components_)
    if (int level = c->TakeEvent(); level != Level::GoOn) return level;
  using ui::EventType;
  switch (event_.type) {
    case EventType::Accepted:
      // Accepted with control 0 belongs to no control and is handled as a window event.
      return event_.control ? TakeAccepted() : TakeWindowEvent();
    case EventType::Rejected:
      return TakeRejected();
    case EventType::Selected:
      return TakeSelected();
    case EventType::NewSelection:
      return TakeNewSelection();
    default:
      return TakeWindowEvent();
  }
}

int WindowManager::TakeFieldEvent() {
  return Level::GoOn;
}

int WindowManager::TakeNewSelection() {
  return Level::GoOn;
}

int WindowManager::TakeNotify(long code, long param) {
  (void)code, (void)param;
  return Level::GoOn;
}

// What was typed does not fit the entry: the old value is shown again, the user is told and the
// focus goes back into the entry.
int WindowManager::TakeRejected() {
  Message(ui::MessageBox{"El valor \"" + event_.text + "\" no es válido para este campo.", "Dato no válido",
                         ui::Icon::Exclamation, ui::ButtonOk, ui::ButtonOk});
  if (window_) window_->select(field());
  return Level::Notify;
}

int WindowManager::TakeSelected() {
  return Level::GoOn;
}

int WindowManager::TakeWindowEvent() {
  using ui::EventType;
  switch (event_.type) {
    case EventType::CloseWindow:
      return TakeCloseEvent();
    case EventType::Notify:
      return TakeNotify(event_.notify_code, event_.notify_param);
    default:
      return Level::GoOn;
  }
}

void WindowManager::Update() {
  // The window updates before the components, so their Update runs on its result.
  if (window_) window_->update();
  for (auto* c : components_) c->Update();
}

// A window that may only be viewed offers nothing that completes it.
void WindowManager::TakeDisableButton() {
  if (!window_ || Request != RequestViewOnly) return;
  for (auto& [control, action] : buttons_)
    if (action == RequestCompleted) window_->disable(control);
}

void WindowManager::InsertAction() {}
void WindowManager::ChangeAction() {}
void WindowManager::DeleteAction() {}
int WindowManager::SaveOnChangeAction() {
  return Level::GoOn;
}
int WindowManager::SaveOnInsertAction() {
  return Level::GoOn;
}

void WindowManager::attach(WindowComponent& c) {
  // A repeated attach is ignored, so a component gets each event once.
  if (std::find(components_.begin(), components_.end(), &c) != components_.end()) return;
  c.manager_ = this;
  components_.push_back(&c);
  // A component attached to an open window has missed the pass in Open and is opened here.
  if (window_ && window_->is_open()) c.Open();
}

void WindowManager::AddItem(ToolbarClass& toolbar) {
  attach(toolbar);
}
void WindowManager::AddItem(WindowResizeClass& resizer) {
  attach(resizer);
}
void WindowManager::AddItem(WindowComponent& component) {
  attach(component);
}

void WindowManager::AddItem(TranslatorClass& translator) {
  // Kill does not clear this pointer, so the translator must outlive any later Open.
  translator_ = &translator;
  if (window_ && window_->is_open()) translator.TranslateWindow(*window_);
}

void WindowManager::AddItem(int control, BYTE action) {
  for (auto& b : buttons_)
    if (b.first == control) {
      // Each control has one action: adding control 5 again replaces its action instead of adding
      // a second entry.
      b.second = action;
      return;
    }
  buttons_.emplace_back(control, action);
}

unsigned WindowManager::Message(const ui::MessageBox& box) {
  return ui::message(box);
}

}  // namespace rt
