// The Display: what the host installs to show windows. It is told when windows open, change and
// close; it gives the user's input to a window through post_input(); it answers message boxes
// (the asking thread waits, nobody else); it holds the clipboard, shows previews and offers the
// files a run wrote. Every call may come from any procedure thread at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/ui/event.h"

namespace rt::ui {

class Window;
struct WindowView;

enum class Icon : std::uint8_t { None, Information, Question, Exclamation, Hand };

// Message-box buttons, combined with |.
enum Button : unsigned {
  ButtonOk = 1,
  ButtonYes = 2,
  ButtonNo = 4,
  ButtonAbort = 8,
  ButtonRetry = 16,
  ButtonIgnore = 32,
  ButtonCancel = 64,
};
std::string_view button_name(unsigned button);  // "Yes"
unsigned parse_button(std::string_view name);   // 0 when unknown

struct MessageBox {
  std::string text;  // "|" starts a new line
  std::string caption;
  Icon icon = Icon::None;
  unsigned buttons = ButtonOk;
  unsigned default_button = 0;  // 0: the first of `buttons`
};

struct MessageRequest {
  std::uint64_t id = 0;
  WindowId owner = 0;  // the asking thread's window, 0 when it has none
  MessageBox box;
  std::vector<std::string> lines;  // the text split at "|"
};

// A report's preview as the Display sees it. The report engine fills it; the Display shows its
// pages and answers whether to print.
class PreviewModel {
 public:
  virtual ~PreviewModel() = default;
  virtual std::string title() const = 0;
  virtual std::string procedure() const = 0;
  virtual int page_count() const = 0;
  // Menu items the preview adds beyond print and close ("Exportacion").
  struct Command {
    int id;
    std::string text;
  };
  virtual std::vector<Command> commands() const { return {}; }
  // The user chose one of commands(), while the preview stays open.
  virtual void take_command(int id) { (void)id; }
};

enum class PreviewAnswer : std::uint8_t { Close, Print };

class Display {
 public:
  virtual ~Display() = default;

  virtual void window_opened(const WindowView& view) = 0;
  virtual void window_changed(const WindowView& view) = 0;
  virtual void window_closed(WindowId id) = 0;
  // The window waits for input; called on its own thread with nothing in its queue. A scripted
  // Display gives its next input here.
  virtual void window_idle(Window& window) { (void)window; }
  // An input the window could not take (hidden or disabled control, wrong sort of control).
  virtual void input_refused(WindowId id, const UserInput& in, const std::string& reason) {
    (void)id, (void)in, (void)reason;
  }
  // Timers fire without waiting for their interval (a scripted run need not sleep).
  virtual bool fast_timers() const { return false; }

  // A message box to show; the answer comes through answer_message(request.id, button), from any
  // thread, also from inside this call.
  virtual void message_shown(const MessageRequest& request) = 0;
  // The box was answered or given up; it is no longer shown.
  virtual void message_closed(std::uint64_t id) { (void)id; }

  virtual void set_clipboard(const std::string& text) = 0;
  virtual std::string clipboard() const = 0;

  // Shows a preview and waits for the user's answer (on the asking thread).
  virtual PreviewAnswer show_preview(PreviewModel& preview) = 0;
  // A file the run wrote, offered to the user (to open or download).
  virtual void offer_file(const std::string& path, const std::string& description) = 0;
};

// The Display in use. Until the host installs one, a headless Display without a script serves:
// every box gets its default button, every window without input is closed.
void install_display(std::shared_ptr<Display> display);
Display& display();
std::shared_ptr<Display> display_ptr();

using EndHandler = std::function<void(const std::string& text)>;

// On the calling thread, while the scope lasts, `display` takes the place of the installed one
// (windows, boxes, previews, files offered, the clipboard) and `end` that of the end handler of
// the stop box, so that a procedure run for a host without a screen shows nothing anywhere. Other
// threads keep the installed Display. Scopes nest.
class ThreadDisplayScope {
 public:
  ThreadDisplayScope(std::shared_ptr<Display> display, EndHandler end);
  ~ThreadDisplayScope();
  ThreadDisplayScope(const ThreadDisplayScope&) = delete;
  ThreadDisplayScope& operator=(const ThreadDisplayScope&) = delete;

 private:
  std::shared_ptr<Display> previous_display_;
  EndHandler previous_end_;
};

// Shows a box and waits for the answer: the button pressed, the default one when the answer is
// not one of the box's buttons. Only the calling thread waits.
unsigned message(const MessageBox& box);
unsigned message(std::string text, std::string caption = {}, Icon icon = Icon::None,
                 unsigned buttons = ButtonOk, unsigned default_button = 0);
// The Display's answer to a box; an id that is no longer waiting (answered, given up) is ignored.
void answer_message(std::uint64_t id, unsigned button);
// Gives up every box the window's thread waits on, answering each with its default button (the
// window was closed from outside).
void abandon_messages(WindowId owner);

void set_clipboard(const std::string& text);
std::string clipboard();

// ---- the stop box of a refused statement ----

// Ending was chosen: the host ends the application cleanly (batch: exit non-zero with the text;
// tests: record it). Installed by the host; without one the text is written to stderr.
void set_end_handler(EndHandler handler);

// The runtime stop that ends the procedure once the host was told to end.
inline constexpr int kEndRequested = -1;

// Shows `text` with the choice to end the application or go on. Returns when the user goes on;
// when the user ends, the end handler is told and the procedure stops with rt::RuntimeStop
// (code kEndRequested), which is caught where the procedure was started. Ending is the default
// answer, so an unattended run never takes a refused statement for success.
void stop_box(const std::string& text);

}  // namespace rt::ui
