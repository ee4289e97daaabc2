/*
 * Routes message boxes, clipboard text and stop requests to the display in force for the calling
 * thread, and blocks the caller of message() until its box is answered. A thread's own override
 * wins over the process-wide display. message() files a Pending entry under a fresh id, shows the
 * box and sleeps; answer_message() or abandon_messages() fills in the answer and wakes it. The
 * installed display and the waiting boxes have separate mutexes, and neither is held while a
 * message or clipboard call runs on a display.
 */
#include "rt/ui/display.h"

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>

#include "rt/text.h"
#include "rt/thread.h"
#include "rt/ui/headless.h"
#include "rt/ui/window.h"

namespace rt::ui {

namespace {

struct Installed {
  std::mutex m;
  std::shared_ptr<Display> display;
  EndHandler end_handler;
};

Installed& installed() {
  static Installed* i = new Installed;  // procedure threads may still ask at process exit
  return *i;
}

// What a ThreadDisplayScope put in place on this thread.
struct ThreadOverride {
  std::shared_ptr<Display> display;
  EndHandler end;
};
// A null display means no override on this thread; `end` counts only together with a display (see
// stop_box).
thread_local ThreadOverride tl_override;

struct Pending {
  WindowId owner = 0;
  unsigned buttons = ButtonOk;
  unsigned default_button = ButtonOk;
  bool answered = false;
  unsigned answer = 0;
  std::condition_variable cv;
};

struct Boxes {
  std::mutex m;
  std::uint64_t next = 1;
  std::map<std::uint64_t, std::shared_ptr<Pending>> waiting;
};

Boxes& boxes() {
  static Boxes* b = new Boxes;
  return *b;
}

constexpr unsigned kAllButtons =
    ButtonOk | ButtonYes | ButtonNo | ButtonAbort | ButtonRetry | ButtonIgnore | ButtonCancel;

unsigned first_button(unsigned buttons) {
  for (unsigned b = 1; b <= ButtonCancel; b <<= 1)
    if (buttons & b) return b;
  return ButtonOk;
}

// Clearing the lowest set bit leaves zero just when one bit was set: 4 & 3 is 0, while 6 & 5 is 4.
bool one_button(unsigned b) {
  return b != 0 && (b & (b - 1)) == 0;
}

struct ButtonName {
  unsigned button;
  std::string_view name;
};
constexpr ButtonName kButtonNames[] = {
    {ButtonOk, "Ok"},       {ButtonYes, "Yes"},       {ButtonNo, "No"},        {ButtonAbort, "Abort"},
    {ButtonRetry, "Retry"}, {ButtonIgnore, "Ignore"}, {ButtonCancel, "Cancel"}};

}  // namespace

std::string_view button_name(unsigned button) {
  for (auto& b : kButtonNames)
    if (b.button == button) return b.name;
  return "";
}

unsigned parse_button(std::string_view name) {
  for (auto& b : kButtonNames)
    if (equal_nocase(b.name, clip(name))) return b.button;
  return 0;
}

void install_display(std::shared_ptr<Display> d) {
  auto& i = installed();
  std::lock_guard lock(i.m);
  i.display = std::move(d);
}

// The old override is moved out before the new one goes in, so scopes can nest if they end in
// reverse order on the same thread.
ThreadDisplayScope::ThreadDisplayScope(std::shared_ptr<Display> display, EndHandler end)
    : previous_display_(std::move(tl_override.display)), previous_end_(std::move(tl_override.end)) {
  tl_override.display = std::move(display);
  tl_override.end = std::move(end);
}

ThreadDisplayScope::~ThreadDisplayScope() {
  tl_override.display = std::move(previous_display_);
  tl_override.end = std::move(previous_end_);
}

std::shared_ptr<Display> display_ptr() {
  if (tl_override.display) return tl_override.display;
  auto& i = installed();
  std::lock_guard lock(i.m);
  // The fallback is stored, so later callers without an override share it until install_display()
  // replaces it.
  if (!i.display) i.display = std::make_shared<HeadlessDisplay>();
  return i.display;
}

Display& display() {
  return *display_ptr();
}

unsigned message(const MessageBox& box_in) {
  MessageRequest req;
  req.box = box_in;
  unsigned buttons = box_in.buttons & kAllButtons;
  if (buttons == 0) buttons = ButtonOk;
  req.box.buttons = buttons;
  unsigned def = box_in.default_button;
  // A default that is no single button, or not on this box, could not serve as an answer, so the
  // lowest button present takes its place.
  if (!one_button(def) || !(def & buttons)) def = first_button(buttons);
  req.box.default_button = def;
  req.lines = split_items(box_in.text);

  Window* owner = current_window();
  if (owner) owner->flush();
  req.owner = owner ? owner->id() : 0;

  auto p = std::make_shared<Pending>();
  p->owner = req.owner;
  p->buttons = buttons;
  p->default_button = def;
  auto& b = boxes();
  {
    // The entry must exist before the box is shown: a display may answer from inside
    // message_shown(), and an answer for an unknown id is dropped. The lock ends with this block
    // because answer_message() takes it too.
    std::lock_guard lock(b.m);
    req.id = b.next++;
    b.waiting[req.id] = p;
  }
  // Kept to the end, so the same display hears of opening and closing even if another is installed
  // meanwhile.
  auto shown = display_ptr();
  shown->message_shown(req);
  unsigned answer;
  {
    std::unique_lock lock(b.m);
    p->cv.wait(lock, [&] { return p->answered; });
    b.waiting.erase(req.id);
    answer = p->answer;
  }
  shown->message_closed(req.id);
  return answer;
}

unsigned message(std::string text, std::string caption, Icon icon, unsigned buttons,
                 unsigned default_button) {
  return message(MessageBox{std::move(text), std::move(caption), icon, buttons, default_button});
}

// The first answer stands; later ones and unknown ids are ignored. A button that the box lacks
// counts as its default.
void answer_message(std::uint64_t id, unsigned button) {
  auto& b = boxes();
  std::lock_guard lock(b.m);
  auto it = b.waiting.find(id);
  if (it == b.waiting.end() || it->second->answered) return;
  Pending& p = *it->second;
  p.answer = one_button(button) && (button & p.buttons) ? button : p.default_button;
  p.answered = true;
  p.cv.notify_all();
}

// Leaves the entries in the map, since each woken message() call erases its own. Owner 0 matches
// boxes shown without a current window.
void abandon_messages(WindowId owner) {
  auto& b = boxes();
  std::lock_guard lock(b.m);
  for (auto& [id, p] : b.waiting)
    if (p->owner == owner && !p->answered) {
      p->answer = p->default_button;
      p->answered = true;
      p->cv.notify_all();
    }
}

void set_clipboard(const std::string& text) {
  display_ptr()->set_clipboard(text);
}
std::string clipboard() {
  return display_ptr()->clipboard();
}

void set_end_handler(EndHandler handler) {
  auto& i = installed();
  std::lock_guard lock(i.m);
  i.end_handler = std::move(handler);
}

// An abandoned box answers Abort, its default. Unless Ignore comes back this throws RuntimeStop,
// even when the handler returns.
void stop_box(const std::string& text) {
  unsigned answer = message(MessageBox{text, "Error", Icon::Hand, ButtonAbort | ButtonIgnore, ButtonAbort});
  if (answer == ButtonIgnore) return;
  EndHandler handler = tl_override.display ? tl_override.end : EndHandler();
  if (!tl_override.display) {
    auto& i = installed();
    std::lock_guard lock(i.m);
    // Copied so that the handler runs unlocked and may itself call set_end_handler().
    handler = i.end_handler;
  }
  if (handler)
    handler(text);
  else if (!tl_override.display)
    std::fprintf(stderr, "ending: %s\n", text.c_str());
  throw RuntimeStop(kEndRequested, text);
}

}  // namespace rt::ui
