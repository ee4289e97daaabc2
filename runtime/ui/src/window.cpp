/*
 * Keeps the live state of a window built from a layout definition and runs its event loop.
 * Creating it fills one state per control and binds the variables; opening it enters its input
 * channel in a process-wide directory, where other threads can post by window id. The loop takes
 * inputs one at a time and turns them into events, while values move from variable to screen text
 * and, once typed, back. Changes are gathered and sent to the display as one whole view before the
 * next event is looked for. The channel has its own mutex; the other window state has none and
 * belongs to the window's thread.
 */
#include "rt/ui/window.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "rt/text.h"
#include "rt/ui/display.h"

namespace rt::ui {

namespace detail {
// Carries inputs from posting threads to the window. It is held by shared_ptr, so a poster that
// has fetched it can still lock and notify while the window is being destroyed. The flag closed
// changes under m, so a post that races with close is either queued before the clearing or turned
// away.
struct InputChannel {
  std::mutex m;
  std::condition_variable cv;
  std::deque<UserInput> inputs;
  bool closed = false;
};
}  // namespace detail

namespace {

// Maps the ids of open windows to their channels. The weak_ptr keeps an entry from extending a
// channel's life. Code here lets go of this mutex before taking a channel's, so the two are not
// nested and cannot deadlock.
struct Directory {
  std::mutex m;
  std::unordered_map<WindowId, std::weak_ptr<detail::InputChannel>> open;
};

Directory& directory() {
  static Directory* d = new Directory;  // reached from threads that may outlive static destruction
  return *d;
}

// Ids count up from 1 and are not handed out again on close, so a late post to a closed window
// finds no entry instead of reaching a newer window.
std::atomic<WindowId> next_id{1};

// This thread's open windows in opening order, the last being the current one. close edits the
// list of the thread it runs on, so a window has to be opened and closed on the same thread.
thread_local std::vector<Window*> tl_windows;

// Control numbers start at 1; 0 means no control and fails here.
bool in_range(int n, int count) {
  return n >= 1 && n <= count;
}

}  // namespace

// "a|b|" gives "a", "b" and "", because a trailing bar starts one more item. Empty input gives no
// items at all, not one empty item.
std::vector<std::string> split_items(std::string_view items) {
  std::vector<std::string> out;
  if (items.empty()) return out;
  while (true) {
    auto bar = items.find('|');
    out.emplace_back(items.substr(0, bar));
    if (bar == std::string_view::npos) break;
    items.remove_prefix(bar + 1);
  }
  return out;
}

// Leading and trailing blanks of the wanted name and the case of both names are ignored. Unnamed
// controls are passed over, so a blank name finds nothing. The result points into this view and
// lives no longer than its controls.
const ControlView* WindowView::find(std::string_view name) const {
  std::string key = upper(clip(trim_left(name)));
  for (auto& c : controls)
    if (!c.name.empty() && upper(c.name) == key) return &c;
  return nullptr;
}

// Keeps a pointer to the definition, not a copy, so def has to outlive the window.
Window::Window(const WindowDef& def, Options options)
    : def_(&def),
      id_(next_id.fetch_add(1)),
      procedure_(std::move(options.procedure)),
      title_(def.title),
      rect_(def.rect),
      timer_(def.timer),
      channel_(std::make_shared<detail::InputChannel>()) {}

Window::Made Window::create(const WindowDef& def, const Bindings& vars, Options options) {
  Made made;
  std::unique_ptr<Window> w(new Window(def, std::move(options)));
  int n = def.count();
  // states_ and vars_ run in parallel and are indexed by number - 1: control 3 sits at index 2. A
  // positive control number must therefore not exceed count().
  w->states_.resize(static_cast<std::size_t>(n));
  w->vars_.assign(static_cast<std::size_t>(n), nullptr);
  for (auto& c : def.controls) {
    // A control without a positive number has no slot and can be neither bound nor addressed.
    if (c.number < 1) continue;
    State& s = w->states_[static_cast<std::size_t>(c.number - 1)];
    s.hidden = c.hidden;
    s.disabled = c.disabled;
    s.readonly = c.readonly;
    s.text = c.text;
    s.rect = c.rect;
    s.items = split_items(c.items);
    if (!c.picture.empty()) s.picture = Picture::parse(c.picture);
    if (!c.use.empty()) {
      // The raw pointer is kept, so a bound variable has to outlive the window. An unknown name
      // ends the creation: the half-built window is dropped and the caller gets the error alone.
      Variable* v = vars.find(c.use);
      if (!v) {
        made.error = fmt::format("{} {}: control {} ({}) names the unknown variable \"{}\"", def.module,
                                 def.structure, c.number, c.name, c.use);
        return made;
      }
      w->vars_[static_cast<std::size_t>(c.number - 1)] = v;
    }
  }
  made.window = std::move(w);
  return made;
}

Window::Made Window::create(std::string_view module, std::string_view structure, const Bindings& vars,
                            Options options) {
  auto layout = find_layout(module);
  const WindowDef* def = layout ? layout->window(structure) : nullptr;
  if (!def) {
    Made m;
    m.error = layout ? fmt::format("layout {} has no {}", module, structure)
                     : fmt::format("no layout {} is registered", module);
    return m;
  }
  Made m = create(*def, vars, std::move(options));
  // The definition belongs to the layout, so the window holds the layout for as long as it exists.
  if (m) m.window->keep_ = std::move(layout);
  return m;
}

Window::~Window() {
  close();
}

// The channel is registered first, so input posted while the display is still opening the window
// waits in the queue. The variables are then loaded, so that the first view already carries their
// values.
void Window::open() {
  if (open_) return;
  {
    auto& d = directory();
    std::lock_guard lock(d.m);
    d.open[id_] = channel_;
  }
  open_ = true;
  tl_windows.push_back(this);
  display();
  // The timer counts hundredths of a second: 50 becomes 500 ms.
  if (timer_ > 0) next_timer_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ * 10);
  // The view sent next includes the changes made so far; without this line flush would send the
  // same state again.
  told_ = version_;
  display_ptr()->window_opened(view());
}

// The directory entry goes first, so new posters find nothing; one that already holds the channel
// then meets closed. Inputs still waiting are dropped. A second call returns at once, which lets
// the destructor call it unconditionally.
void Window::close() {
  if (!open_) return;
  open_ = false;
  {
    auto& d = directory();
    std::lock_guard lock(d.m);
    d.open.erase(id_);
  }
  {
    std::lock_guard lock(channel_->m);
    channel_->closed = true;
    channel_->inputs.clear();
  }
  tl_windows.erase(std::remove(tl_windows.begin(), tl_windows.end(), this), tl_windows.end());
  display_ptr()->window_closed(id_);
}

void Window::set_title(std::string title) {
  title_ = std::move(title);
  changed();
}

Window::State* Window::state(int n) {
  return in_range(n, count()) ? &states_[static_cast<std::size_t>(n - 1)] : nullptr;
}
const Window::State* Window::state(int n) const {
  return in_range(n, count()) ? &states_[static_cast<std::size_t>(n - 1)] : nullptr;
}

Variable* Window::variable(int n) const {
  return in_range(n, count()) ? vars_[static_cast<std::size_t>(n - 1)] : nullptr;
}

// The range forms clamp to the existing controls and call the one-control form for each number:
// with 5 controls, hide(0, 99) hides 1 to 5. A range whose first exceeds its last does nothing.
#define RT_UI_RANGE_OP(op)                                                     \
  void Window::op(int first, int last) {                                       \
    for (int n = std::max(first, 1); n <= std::min(last, count()); ++n) op(n); \
  }
RT_UI_RANGE_OP(hide)
RT_UI_RANGE_OP(unhide)
RT_UI_RANGE_OP(disable)
RT_UI_RANGE_OP(enable)
#undef RT_UI_RANGE_OP

void Window::hide(int n) {
  // changed() runs just when the flag flips, so repeating a call does not cost the display another
  // view. The setters below follow the same rule, and unknown numbers are ignored.
  if (State* s = state(n); s && !s->hidden) {
    s->hidden = true;
    changed();
  }
}
void Window::unhide(int n) {
  if (State* s = state(n); s && s->hidden) {
    s->hidden = false;
    changed();
  }
}
void Window::disable(int n) {
  if (State* s = state(n); s && !s->disabled) {
    s->disabled = true;
    changed();
  }
}
void Window::enable(int n) {
  if (State* s = state(n); s && s->disabled) {
    s->disabled = false;
    changed();
  }
}
void Window::set_readonly(int n, bool on) {
  if (State* s = state(n); s && s->readonly != on) {
    s->readonly = on;
    changed();
  }
}

// Looks at the control's own flag; visible also takes its parents into account.
bool Window::hidden(int n) const {
  const State* s = state(n);
  return s && s->hidden;
}

// Climbs from the control through its parents until parent 0. If entry 5 lies in group 2 and the
// group is hidden, hidden(5) is false and visible(5) is false too. The last line answers for n
// below 1, where the loop does not run.
bool Window::visible(int n) const {
  for (int k = n; k > 0;) {
    const State* s = state(k);
    if (!s || s->hidden) return false;
    k = control(k)->parent;
  }
  return in_range(n, count());
}

// Climbs the parents as visible does, but an unknown control counts as disabled, so that callers
// leave it alone.
bool Window::disabled(int n) const {
  for (int k = n; k > 0;) {
    const State* s = state(k);
    if (!s) return true;
    if (s->disabled) return true;
    k = control(k)->parent;
  }
  return !in_range(n, count());
}

bool Window::readonly(int n) const {
  const State* s = state(n);
  return s && s->readonly;
}

bool Window::required(int n) const {
  const ControlDef* c = control(n);
  return c && c->required;
}

void Window::select(int n) {
  if (!state(n) || focus_ == n) return;
  focus_ = n;
  changed();
}

void Window::set_text(int n, std::string text) {
  if (State* s = state(n); s && s->text != text) {
    s->text = std::move(text);
    changed();
  }
}

std::string Window::text(int n) const {
  const State* s = state(n);
  return s ? s->text : std::string();
}

void Window::set_items(int n, std::string_view items) {
  State* s = state(n);
  if (!s || control(n)->kind != ControlKind::DropList) return;
  s->items = split_items(items);
  changed();
  // Looks the bound variable's value up again, because the old position may now hold another item.
  show_value(n);
}

std::vector<std::string> Window::items(int n) const {
  const State* s = state(n);
  return s ? s->items : std::vector<std::string>{};
}

void Window::set_rows(int n, std::vector<std::vector<std::string>> rows) {
  State* s = state(n);
  if (!s || control(n)->kind != ControlKind::List) return;
  s->rows = std::move(rows);
  int count_rows = static_cast<int>(s->rows.size());
  // Keeps the selection inside the new rows: row 7 of a list that shrinks to 3 becomes row 3, and
  // an emptied list gets 0. A list with rows but no selection starts at row 1.
  if (s->selected > count_rows) s->selected = count_rows;
  if (s->selected == 0 && count_rows > 0) s->selected = 1;
  changed();
}

const std::vector<std::vector<std::string>>& Window::rows(int n) const {
  // The return type is a reference, so an unknown control needs an empty table that outlives the
  // call.
  static const std::vector<std::vector<std::string>> none;
  const State* s = state(n);
  return s ? s->rows : none;
}

int Window::selected(int n) const {
  const State* s = state(n);
  return s ? s->selected : 0;
}

// Row 0 means no selection, and rows outside the range are clamped. The bound variable is not
// written here; choose does that for drop lists.
void Window::set_selected(int n, int row) {
  State* s = state(n);
  if (!s) return;
  int limit = control(n)->kind == ControlKind::List ? static_cast<int>(s->rows.size())
                                                    : static_cast<int>(s->items.size());
  row = std::clamp(row, 0, limit);
  if (s->selected == row) return;
  s->selected = row;
  if (control(n)->kind == ControlKind::DropList) s->screen = row > 0 ? s->items[row - 1] : std::string();
  changed();
}

void Window::set_rect(int n, Rect r) {
  if (State* s = state(n); s && s->rect != r) {
    s->rect = r;
    changed();
  }
}

Rect Window::rect(int n) const {
  const State* s = state(n);
  return s ? s->rect : Rect{};
}

std::string Window::screen(int n) const {
  const State* s = state(n);
  return s ? s->screen : std::string();
}

bool Window::checked(int n) const {
  const State* s = state(n);
  return s && s->checked;
}

// The variable's value equals a check box's or radio's value text.
static bool value_is(const Variable& v, const std::string& value) {
  // A numeric variable is compared by number, and a value text that does not parse matches
  // nothing.
  if (v.info().is_text()) return compare_padded(v.text(), value) == 0;
  auto d = parse_number(value);
  return d && *d == v.real();
}

// Brings the control in line with its variable. A control without one is left as it is, so its
// screen text and check state live in State alone.
void Window::show_value(int n) {
  State* s = state(n);
  Variable* v = variable(n);
  const ControlDef* c = control(n);
  if (!s || !v) return;
  // Compared at the end, so that showing an unchanged value does not bump the version.
  State before = *s;
  switch (c->kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::String:
      s->screen = s->picture ? s->picture->format(*v) : v->text();
      break;
    case ControlKind::DropList: {
      std::string now = v->text();
      s->screen = clip(now);
      // A value that is not among the items is still shown, with selected at 0. Among equal items
      // the first wins.
      s->selected = 0;
      for (std::size_t i = 0; i < s->items.size(); ++i)
        if (compare_padded(s->items[i], now) == 0) {
          s->selected = static_cast<int>(i) + 1;
          break;
        }
      break;
    }
    case ControlKind::Check:
      s->checked = value_is(*v, c->true_value);
      s->screen = s->checked ? c->true_value : c->false_value;
      break;
    case ControlKind::Option:
      s->screen = v->text();
      // The option holds the variable while its radio buttons carry the check marks, so their
      // states are set from here. A radio stands for its value or, lacking one, its label without
      // "&".
      for (auto& r : def_->controls) {
        if (r.parent != n || r.kind != ControlKind::Radio) continue;
        State& rs = states_[static_cast<std::size_t>(r.number - 1)];
        std::string value = r.value ? *r.value : r.text;
        value.erase(std::remove(value.begin(), value.end(), '&'), value.end());
        // A text variable of size 3 can hold just "Mon" of a radio's "Monday", so the radio's
        // value is cut to that size before comparing.
        bool on = value_is(*v, std::string(cut(value, v->info().is_text() ? v->info().size : value.size())));
        if (rs.checked != on) {
          rs.checked = on;
          // The comparison at the end covers the option's own state, so a radio's change has to be
          // reported here.
          changed();
        }
      }
      break;
    case ControlKind::Progress:
      s->progress = v->real();
      break;
    default:
      break;
  }
  // Typed text that was not yet taken is given up here. It counts as a change even if the screen
  // text comes out the same.
  s->dirty = false;
  if (s->screen != before.screen || s->selected != before.selected || s->checked != before.checked ||
      s->progress != before.progress || before.dirty)
    changed();
}

void Window::display(int n) {
  if (n != 0) {
    show_value(n);
    return;
  }
  for (int k = 1; k <= count(); ++k) show_value(k);
}

// How many characters an entry takes: its picture's width and its variable's size, whichever is
// smaller (0: no limit).
std::size_t Window::fit(int n) const {
  const State* s = state(n);
  Variable* v = variable(n);
  std::size_t limit = 0;
  if (s && s->picture && s->picture->width() > 0) limit = static_cast<std::size_t>(s->picture->width());
  // With no picture limit, min would yield 0, which means unlimited, so the size is taken alone.
  // Picture width 10 over a text of size 8 gives 8.
  if (v && v->info().is_text() && v->info().size > 0)
    limit = limit ? std::min(limit, v->info().size) : v->info().size;
  return limit;
}

// Takes what was typed into the variable; false (and the old value shown again) when it does not
// fit the picture or the variable.
bool Window::take_screen(int n, std::string* rejected) {
  State* s = state(n);
  Variable* v = variable(n);
  if (!s || !s->dirty) return true;
  // Cleared up front, so typed text is tried once, whether it is accepted or not.
  s->dirty = false;
  if (!v) return true;
  std::string typed = s->screen;
  // Starts as the typed text, so that without a picture it goes to the variable unparsed.
  std::optional<std::string> value = typed;
  if (s->picture && s->picture->kind() != Picture::Kind::None) value = s->picture->parse_input(typed);
  if (!value || !v->set_text(*value)) {
    if (rejected) *rejected = typed;
    show_value(n);
    // show_value reports nothing when the old value looks just like the rejected text; this makes
    // sure the display gets a view anyway.
    changed();
    return false;
  }
  // Shows the value as the picture writes it, which may differ from what was typed.
  show_value(n);
  return true;
}

// Takes pending typed text, with 0 standing for every control. Text that does not fit falls back
// to the old value without a Rejected event; accept is the way to get one.
void Window::update(int n) {
  if (n != 0) {
    take_screen(n, nullptr);
    return;
  }
  for (int k = 1; k <= count(); ++k) take_screen(k, nullptr);
}

void Window::alert(Key k) {
  if (!alerted(k)) alerts_.push_back(k);
}
void Window::unalert(Key k) {
  alerts_.erase(std::remove(alerts_.begin(), alerts_.end(), k), alerts_.end());
}
bool Window::alerted(Key k) const {
  return std::find(alerts_.begin(), alerts_.end(), k) != alerts_.end();
}

void Window::set_timer(int hundredths) {
  // Negative times become 0, which switches the timer off. The interval starts again from now.
  timer_ = std::max(hundredths, 0);
  next_timer_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ * 10);
}

// own_ has no lock, so this is for the window's own thread; other threads go through post_input.
void Window::post(Event e) {
  own_.push_back(std::move(e));
}

// Each turn tries, in order: the closed window, posted events, waiting input, a due timer, then
// idling and waiting. An input may yield no event, hence the loop. The returned event is also kept
// in event_.
Event Window::next_event() {
  while (true) {
    // A closed window answers CloseWindow on every call, so an event loop that goes on after close
    // still comes to its end.
    if (!open_) {
      event_ = make_event(EventType::CloseWindow);
      return event_;
    }
    // Done before anything is returned or waited for, so the display shows what the last event's
    // handling changed.
    flush();
    if (!own_.empty()) {
      event_ = std::move(own_.front());
      own_.pop_front();
      return event_;
    }
    // Input that is waiting goes before a due timer: a window whose timer work outlasts its
    // interval would otherwise never see the user's "Cancel".
    std::optional<UserInput> in;
    {
      // The lock covers just the taking of one input; apply runs without it, so posters are not
      // held up.
      std::lock_guard lock(channel_->m);
      if (!channel_->inputs.empty()) {
        in = std::move(channel_->inputs.front());
        channel_->inputs.pop_front();
      }
    }
    auto now = std::chrono::steady_clock::now();
    // A display whose timers do not wait is asked for its input once between two timers, however
    // long the timer's work took: otherwise a loaded machine decides when its input comes.
    if (!in && timer_ > 0 && now >= next_timer_ && (idle_asked_ || !display_ptr()->fast_timers())) {
      idle_asked_ = false;
      // Counted from now and not from the missed time, so a late timer fires once instead of
      // catching up in a burst.
      next_timer_ = now + std::chrono::milliseconds(timer_ * 10);
      event_ = make_event(EventType::Timer);
      return event_;
    }
    if (!in) {
      auto shown = display_ptr();
      // Called without the channel's lock, because a display may post input from inside this call
      // and would lock the same mutex twice.
      shown->window_idle(*this);
      idle_asked_ = true;
      if (!own_.empty()) continue;
      std::unique_lock lock(channel_->m);
      // Looked at again under the lock, since input may have come during window_idle; waiting
      // regardless could sleep on a filled queue.
      if (channel_->inputs.empty()) {
        if (timer_ > 0 && shown->fast_timers()) {
          // Makes the timer due at once. As idle_asked_ is now set, the next turn fires it unless
          // input has arrived.
          next_timer_ = std::chrono::steady_clock::now();
          continue;
        }
        // Input, closing or the due time ends the wait. The next turn finds out which it was.
        if (timer_ > 0)
          channel_->cv.wait_until(lock, next_timer_,
                                  [&] { return !channel_->inputs.empty() || channel_->closed; });
        else
          channel_->cv.wait(lock, [&] { return !channel_->inputs.empty() || channel_->closed; });
      }
      continue;
    }
    if (auto e = apply(*in)) {
      event_ = std::move(*e);
      return event_;
    }
  }
}

// A full copy of the window's state for the display. visible and disabled take the parents into
// account, whereas hidden and readonly are the control's own flags.
WindowView Window::view() const {
  WindowView v;
  v.id = id_;
  v.module = def_->module;
  v.structure = def_->structure;
  v.title = title_;
  v.procedure = procedure_;
  v.rect = rect_;
  v.font = def_->font;
  v.focus = focus_;
  v.version = version_;
  v.controls.reserve(states_.size());
  for (int n = 1; n <= count(); ++n) {
    const ControlDef& c = *control(n);
    const State& s = states_[static_cast<std::size_t>(n - 1)];
    ControlView cv;
    cv.number = n;
    cv.parent = c.parent;
    cv.kind = c.kind;
    cv.name = c.name;
    cv.text = s.text;
    cv.value = s.screen;
    cv.tip = c.tip;
    cv.icon = c.icon;
    cv.hidden = s.hidden;
    cv.visible = visible(n);
    cv.disabled = disabled(n);
    cv.readonly = s.readonly;
    cv.required = c.required;
    cv.is_default = c.is_default;
    cv.items = s.items;
    cv.selected = s.selected;
    cv.checked = s.checked;
    cv.progress = s.progress;
    for (auto& col : c.columns) cv.headings.push_back(col.heading);
    cv.rows = s.rows;
    cv.rect = s.rect;
    v.controls.push_back(std::move(cv));
  }
  return v;
}

// Any number of changes since the last call go out as one view. told_ is set before the display is
// called, so a change made during that call is sent the next time.
void Window::flush() {
  if (!open_ || told_ == version_) return;
  told_ = version_;
  display_ptr()->window_changed(view());
}

// May be called from any thread. True means the input was queued, not that the window will accept
// it; false means the id is unknown or its window closed.
bool post_input(WindowId id, UserInput in) {
  std::shared_ptr<detail::InputChannel> ch;
  {
    auto& d = directory();
    std::lock_guard lock(d.m);
    auto it = d.open.find(id);
    if (it == d.open.end()) return false;
    ch = it->second.lock();
  }
  if (!ch) return false;
  {
    std::lock_guard lock(ch->m);
    if (ch->closed) return false;
    ch->inputs.push_back(std::move(in));
  }
  // Notified after unlocking, so the woken thread does not run straight into a held mutex; ch
  // keeps the condition variable alive until then.
  ch->cv.notify_all();
  return true;
}

bool notify(WindowId id, long code, long param) {
  UserInput in;
  in.kind = UserInput::Kind::Notify;
  in.notify_code = code;
  in.notify_param = param;
  return post_input(id, std::move(in));
}

Window* current_window() {
  return tl_windows.empty() ? nullptr : tl_windows.back();
}

}  // namespace rt::ui
