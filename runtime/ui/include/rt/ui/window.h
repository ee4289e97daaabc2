// A window as a model on its procedure's thread: numbered controls from its layout, the variables
// they show, an event queue. How it is shown is the Display's business; the window tells the
// Display when it opens, changes and closes, and takes the user's input from it.
//
//   rt::Bindings vars;                       // locals; globals are found in the registry
//   auto made = rt::ui::Window::create("ZELK003", "WINDOW", vars, {.procedure = "WEL:MEN03052"});
//   if (!made) { ... made.error ... }
//   rt::ui::Window& w = *made.window;
//   w.open();
//   for (;;) { rt::ui::Event e = w.next_event(); ... }
//
// Every operation on a window belongs to the thread that made it. Other threads reach it only
// through post_input() and notify() by its id.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/picture.h"
#include "rt/record.h"
#include "rt/registry.h"
#include "rt/ui/event.h"
#include "rt/ui/layout.h"

namespace rt::ui {

namespace detail {
struct InputChannel;  // a window's input queue, shared with the threads that post to it
}

// What the Display sees of one control.
struct ControlView {
  int number = 0, parent = 0;
  ControlKind kind = ControlKind::Prompt;
  std::string name, text, value, tip, icon;  // value: what the control shows now
  bool hidden = false;                       // hidden itself
  bool visible = true;                       // neither it nor a container around it is hidden
  bool disabled = false, readonly = false, required = false, is_default = false;
  std::vector<std::string> items;              // DropList
  int selected = 0;                            // DropList item or List row, 1-based; 0: none
  bool checked = false;                        // Check, Radio
  double progress = 0;                         // Progress
  std::vector<std::string> headings;           // List
  std::vector<std::vector<std::string>> rows;  // List
  Rect rect;
};

struct WindowView {
  WindowId id = 0;
  std::string module, structure, title, procedure;
  Rect rect;
  Font font;
  int focus = 0;
  std::uint64_t version = 0;          // grows with every change
  std::vector<ControlView> controls;  // by number: controls[n - 1]
  // By name without regard to case; nullptr when there is none.
  const ControlView* find(std::string_view name) const;
};

class Window {
 public:
  struct Options {
    std::string procedure;  // the procedure that opens it, for the Display and scripts
  };
  struct Made {
    std::unique_ptr<Window> window;
    std::string error;
    explicit operator bool() const { return window != nullptr; }
  };

  // Binds every control's variable through `vars` (its own names first, then the registry); a
  // name that resolves to nothing is an error. The window is not shown until open().
  static Made create(const WindowDef& def, const Bindings& vars, Options options = {});
  static Made create(std::string_view module, std::string_view structure, const Bindings& vars,
                     Options options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void open();   // shows the current values and tells the Display
  void close();  // tells the Display; later input for it is ignored
  bool is_open() const { return open_; }
  WindowId id() const { return id_; }
  const WindowDef& def() const { return *def_; }
  const std::string& procedure() const { return procedure_; }
  const std::string& title() const { return title_; }
  void set_title(std::string title);
  Rect rect() const { return rect_; }

  // ---- controls, by number (1..count); a number out of range is ignored ----
  int count() const;
  int number(std::string_view name) const { return def_->number(name); }
  const ControlDef* control(int n) const { return def_->control(n); }
  Variable* variable(int n) const;

  void hide(int n);
  void hide(int first, int last);
  void unhide(int n);
  void unhide(int first, int last);
  void disable(int n);
  void disable(int first, int last);
  void enable(int n);
  void enable(int first, int last);
  void set_readonly(int n, bool on);
  bool hidden(int n) const;   // hidden itself
  bool visible(int n) const;  // neither it nor a container around it is hidden
  bool disabled(int n) const;
  bool readonly(int n) const;
  bool required(int n) const;

  void select(int n);  // puts the focus into the control
  int focus() const { return focus_; }

  void set_text(int n, std::string text);  // caption of a prompt, button, check box, image file
  std::string text(int n) const;
  // A drop list's items from "a|b|c"; the control shows its variable again.
  void set_items(int n, std::string_view items);
  std::vector<std::string> items(int n) const;
  // A list's rows, cells left to right; the highlight stays on the same position when it still
  // exists.
  void set_rows(int n, std::vector<std::vector<std::string>> rows);
  // Rows from records: each column shows its field through its picture.
  template <class R>
  void show_records(int n, const std::vector<R>& records);
  const std::vector<std::vector<std::string>>& rows(int n) const;
  int selected(int n) const;  // highlighted row or item, 1-based; 0: none
  void set_selected(int n, int row);
  void set_rect(int n, Rect r);
  Rect rect(int n) const;

  std::string screen(int n) const;  // what the control shows now
  bool checked(int n) const;
  // Shows the variables again (all controls when n is 0); what was typed and not taken is lost.
  void display(int n = 0);
  // Takes what was typed and not yet taken into the variables (all controls when n is 0). A text
  // that does not fit its variable leaves the variable as it was and shows it again.
  void update(int n = 0);

  // ---- events ----
  void alert(Key k);
  void unalert(Key k);
  bool alerted(Key k) const;
  void set_timer(int hundredths);  // 0 stops it
  int timer() const { return timer_; }
  void post(Event e);  // to this window's own queue, after what is already there
  // The next event; blocks only the calling thread. A closed window answers CloseWindow.
  Event next_event();
  const Event& event() const { return event_; }
  // Applies one input at once (what next_event does with the Display's input); the event it
  // makes, or nothing when the input was refused.
  std::optional<Event> apply(const UserInput& in);

  WindowView view() const;
  void flush();  // tells the Display of changes not yet told

 private:
  struct State;
  Window(const WindowDef& def, Options options);
  State* state(int n);
  const State* state(int n) const;
  void changed() { ++version_; }
  void show_value(int n);
  bool take_screen(int n, std::string* rejected);
  std::optional<Event> refuse(const UserInput& in, std::string reason);
  std::optional<Event> accept(int n);
  std::optional<Event> choose(int n, const std::string& text);
  int option_of(int n) const;
  void set_option(int option, int radio);
  std::size_t fit(int n) const;

  std::shared_ptr<const LayoutModule> keep_;  // the layout stays alive while the window does
  const WindowDef* def_;
  std::vector<State> states_;
  std::vector<Variable*> vars_;
  WindowId id_;
  std::string procedure_, title_;
  Rect rect_;
  bool open_ = false;
  int focus_ = 0;
  int timer_ = 0;
  std::chrono::steady_clock::time_point next_timer_;
  bool idle_asked_ = false;  // the display was asked for input since the last timer
  std::vector<Key> alerts_;
  std::deque<Event> own_;
  std::shared_ptr<detail::InputChannel> channel_;
  Event event_;
  std::uint64_t version_ = 1, told_ = 0;
};

// Gives input to the window with this id from any thread; false when there is no such open window
// (closed, or its thread ended): the input is dropped.
bool post_input(WindowId id, UserInput in);
// Sends a Notify event to another thread's window.
bool notify(WindowId id, long code, long param);
// The window that the calling thread opened last and has not closed; nullptr when none.
Window* current_window();

// Items of a "|"-separated list.
std::vector<std::string> split_items(std::string_view items);

struct Window::State {
  bool hidden = false, disabled = false, readonly = false;
  std::string text, screen;
  bool dirty = false;  // typed, not yet taken
  std::vector<std::string> items;
  std::vector<std::vector<std::string>> rows;
  int selected = 0;
  bool checked = false;
  double progress = 0;
  Rect rect;
  std::optional<Picture> picture;
};

// Defined here, where State is complete (clang instantiates the vector's size() at once).
inline int Window::count() const {
  return static_cast<int>(states_.size());
}

template <class R>
void Window::show_records(int n, const std::vector<R>& records) {
  const ControlDef* c = control(n);
  if (!c || c->kind != ControlKind::List) return;
  const RecordLayout& layout = R::layout();
  std::vector<std::vector<std::string>> out;
  out.reserve(records.size());
  for (const R& rec : records) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < c->columns.size(); ++i) {
      const ListColumn& col = c->columns[i];
      int f = col.field.empty() ? static_cast<int>(i) : layout.index_of(col.field);
      std::string v =
          f >= 0 && static_cast<std::size_t>(f) < layout.size() ? layout.at(f).get_text(&rec) : "";
      cells.push_back(col.picture.empty() ? v : format_picture(col.picture, v));
    }
    out.push_back(std::move(cells));
  }
  set_rows(n, std::move(out));
}

}  // namespace rt::ui
