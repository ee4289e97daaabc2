/*
 * Plays the user from a prepared script, so that windows, message boxes and previews run without a
 * screen, and records what was shown. An opening window or preview takes the first unused scene
 * bearing its name. window_idle() then turns the window's next step into posted input,
 * message_shown() answers boxes, and show_preview() plays its scene in one go. Script mistakes are
 * recorded as errors and play goes on. The mutex m_ guards the script, the progress through it and
 * the records; note(), fault(), take_scene(), record(), title_of() and next_step() expect the
 * caller to hold it.
 */
#include "rt/ui/headless.h"

#include <fmt/format.h>

#include <algorithm>

#include "rt/text.h"

namespace rt::ui {

namespace {

// "&Save " becomes "Save", so a script can name a control by its text without the shortcut mark.
std::string plain_text(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '&') out.push_back(c);
  return clip(trim_left(out));
}

// An empty procedure is not compared, so a blank name cannot match a window merely because it has
// no procedure.
bool names(std::string_view wanted, std::string_view title, std::string_view procedure) {
  std::string w = clip(trim_left(wanted));
  return equal_nocase(w, clip(title)) || (!procedure.empty() && equal_nocase(w, clip(procedure)));
}

// window_idle() looks up the control for these kinds. A kind missing here would be posted with
// whatever control a fresh UserInput holds.
bool needs_control(Step::Kind k) {
  switch (k) {
    case Step::Kind::Press:
    case Step::Kind::Type:
    case Step::Kind::Choose:
    case Step::Kind::ChooseRow:
    case Step::Kind::Check:
    case Step::Kind::Focus:
      return true;
    default:
      return false;
  }
}

// show_preview() carries these out; window_idle() reports them as errors.
bool preview_step(Step::Kind k) {
  return k == Step::Kind::Command || k == Step::Kind::Print || k == Step::Kind::ClosePreview;
}

// The control a step names: by name, else by the text it shows now ("&" left out).
int resolve(const Window& w, const std::string& control) {
  // The name is tried first, so another control's text cannot take precedence over it. Among equal
  // texts the lowest number wins, and 0 means not found.
  if (int n = w.number(control)) return n;
  std::string wanted = plain_text(control);
  for (int n = 1; n <= w.count(); ++n) {
    std::string t = w.text(n);
    if (!t.empty() && equal_nocase(plain_text(t), wanted)) return n;
  }
  return 0;
}

Step make_step(Step::Kind kind, std::string control = {}, std::string text = {}) {
  Step s;
  s.kind = kind;
  s.control = std::move(control);
  s.text = std::move(text);
  return s;
}

}  // namespace

// The wording ends up in the transcript, the errors and unused_steps(), so changing it changes
// what those return.
std::string describe(const Step& s) {
  using K = Step::Kind;
  switch (s.kind) {
    case K::Press:
      return fmt::format("press {}", s.control);
    case K::Type:
      return fmt::format("type \"{}\" into {}", s.text, s.control);
    case K::Choose:
      return fmt::format("choose \"{}\" in {}", s.text, s.control);
    case K::ChooseRow:
      return fmt::format("choose row {} in {}", s.number, s.control);
    case K::Check:
      return fmt::format("{} {}", s.on ? "check" : "uncheck", s.control);
    case K::Focus:
      return fmt::format("focus {}", s.control);
    case K::Key:
      return fmt::format("key {}", key_name(s.key));
    case K::Close:
      return "close the window";
    case K::Resize:
      return fmt::format("resize to {}x{}", s.number, s.number2);
    case K::Answer:
      return fmt::format("answer {}{}", button_name(s.button),
                         s.expect.empty() ? "" : " to \"" + s.expect + "\"");
    case K::Ticks:
      return fmt::format("let {} timer events pass", s.number);
    case K::Command:
      return fmt::format("choose \"{}\" in the preview", s.text);
    case K::Print:
      return "print from the preview";
    case K::ClosePreview:
      return "close the preview";
  }
  return "?";
}

Scene& Scene::press(std::string control) {
  return add(make_step(Step::Kind::Press, std::move(control)));
}
Scene& Scene::type(std::string control, std::string text) {
  return add(make_step(Step::Kind::Type, std::move(control), std::move(text)));
}
Scene& Scene::choose(std::string control, std::string text) {
  return add(make_step(Step::Kind::Choose, std::move(control), std::move(text)));
}
Scene& Scene::choose_row(std::string control, int row) {
  Step s = make_step(Step::Kind::ChooseRow, std::move(control));
  s.number = row;
  return add(std::move(s));
}
Scene& Scene::check(std::string control, bool on) {
  Step s = make_step(Step::Kind::Check, std::move(control));
  s.on = on;
  return add(std::move(s));
}
Scene& Scene::focus(std::string control) {
  return add(make_step(Step::Kind::Focus, std::move(control)));
}
Scene& Scene::key(rt::ui::Key k) {
  Step s = make_step(Step::Kind::Key);
  s.key = k;
  return add(std::move(s));
}
// An unknown key name is not refused here: it becomes Key::None and goes on as an ordinary Key
// step.
Scene& Scene::key(std::string_view name) {
  return key(parse_key(name).value_or(rt::ui::Key::None));
}
Scene& Scene::close() {
  return add(make_step(Step::Kind::Close));
}
Scene& Scene::resize(int width, int height) {
  Step s = make_step(Step::Kind::Resize);
  s.number = width;
  s.number2 = height;
  return add(std::move(s));
}
// An empty `expect` accepts whatever text the box shows.
Scene& Scene::answer(unsigned button, std::string expect) {
  Step s = make_step(Step::Kind::Answer);
  s.button = button;
  s.expect = std::move(expect);
  return add(std::move(s));
}
Scene& Scene::ticks(int n) {
  Step s = make_step(Step::Kind::Ticks);
  s.number = n;
  return add(std::move(s));
}
Scene& Scene::command(std::string text) {
  return add(make_step(Step::Kind::Command, {}, std::move(text)));
}
Scene& Scene::print() {
  return add(make_step(Step::Kind::Print));
}
Scene& Scene::close_preview() {
  return add(make_step(Step::Kind::ClosePreview));
}

// The flag keeps windows and previews apart: take_scene() skips a scene of the other sort even
// when the name fits.
Scene& Script::window(std::string title_or_procedure) {
  scenes_.emplace_back(std::move(title_or_procedure), false);
  return scenes_.back();
}
Scene& Script::preview(std::string title_or_procedure) {
  scenes_.emplace_back(std::move(title_or_procedure), true);
  return scenes_.back();
}
// Rules serve boxes that no Answer step has dealt with. The first matching rule wins, so narrower
// texts must be added before wider ones; an empty text matches every box.
Script& Script::on_message(std::string contains, unsigned button) {
  rules_.push_back({std::move(contains), button});
  return *this;
}

// ---- HeadlessDisplay ----

void HeadlessDisplay::add_script(Script script) {
  std::lock_guard lock(m_);
  // Scenes are appended and existing ones stay in place, since used_ and taken_ refer to them by
  // index. `script` is this call's own object, so its scenes can be moved out.
  for (auto& s : script.scenes()) script_.scenes().push_back(std::move(s));
  for (auto& r : script.rules()) script_.on_message(r.contains, r.button);
}

void HeadlessDisplay::set_log(std::function<void(const std::string&)> log) {
  std::lock_guard lock(m_);
  log_ = std::move(log);
}

// The log is called with m_ held, so it must not call back into methods of this display that take
// the lock.
void HeadlessDisplay::note(std::string line) {
  if (log_) log_(line);
  transcript_.push_back(std::move(line));
}

// The transcript gets the line with a prefix, errors_ without it.
void HeadlessDisplay::fault(std::string line) {
  note("script error: " + line);
  errors_.push_back(std::move(line));
}

// Returns the scene's index, or -1 if none fits. A scene serves once: two scenes named "Edit" go
// to the first and second Edit window, in script order.
int HeadlessDisplay::take_scene(const std::string& title, const std::string& procedure, bool preview) {
  // Scenes may have been added since the last call; the new ones start as unused.
  used_.resize(script_.scenes().size(), false);
  for (std::size_t i = 0; i < script_.scenes().size(); ++i) {
    const Scene& s = script_.scenes()[i];
    if (used_[i] || s.preview() != preview || !names(s.name(), title, procedure)) continue;
    used_[i] = true;
    return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into windows_, so use it before another window is added and before m_ is let
// go.
HeadlessDisplay::WindowRecord* HeadlessDisplay::record(WindowId id) {
  for (auto& w : windows_)
    if (w.id == id) return &w;
  return nullptr;
}

// An unknown id gives an empty title, so a box without an owner window can be recorded too.
std::string HeadlessDisplay::title_of(WindowId id) const {
  for (auto& w : windows_)
    if (w.id == id) return w.title;
  return {};
}

void HeadlessDisplay::window_opened(const WindowView& view) {
  std::lock_guard lock(m_);
  WindowRecord r;
  r.id = view.id;
  r.title = view.title;
  r.procedure = view.procedure;
  r.module = view.module;
  r.structure = view.structure;
  r.last = view;
  r.scene = take_scene(view.title, view.procedure, false);
  taken_.push_back({view.id, Taken{r.scene}});
  note(fmt::format("open {} \"{}\"{}{}", view.structure, view.title,
                   view.procedure.empty() ? "" : " of " + view.procedure, r.scene < 0 ? " (no scene)" : ""));
  windows_.push_back(std::move(r));
}

void HeadlessDisplay::window_changed(const WindowView& view) {
  std::lock_guard lock(m_);
  if (WindowRecord* r = record(view.id)) r->last = view;
}

void HeadlessDisplay::window_closed(WindowId id) {
  std::lock_guard lock(m_);
  if (WindowRecord* r = record(id)) {
    // The record stays in the list, so windows() and last_view() still tell of a closed window.
    r->closed = true;
    note(fmt::format("closed \"{}\"", r->title));
  }
}

// Null stands for an unknown window, a window without a scene and a scene played to its end;
// window_idle() treats them alike.
const Step* HeadlessDisplay::next_step(WindowId id) {
  for (auto& [wid, t] : taken_)
    if (wid == id) {
      if (t.scene < 0) return nullptr;
      const Scene& s = script_.scenes()[static_cast<std::size_t>(t.scene)];
      return t.next < s.steps().size() ? &s.steps()[t.next] : nullptr;
    }
  return nullptr;
}

// Posts at most one input per call. A step that cannot be carried out is reported and passed over,
// and the loop tries the one after it.
void HeadlessDisplay::window_idle(Window& window) {
  std::optional<UserInput> in;
  {
    std::lock_guard lock(m_);
    Taken* t = nullptr;
    // t stays null for a window not on record, but next_step() is then null as well, and the code
    // for that case does not touch t.
    for (auto& [wid, tk] : taken_)
      if (wid == window.id()) t = &tk;
    std::string title = title_of(window.id());
    while (true) {
      const Step* s = next_step(window.id());
      if (!s) {
        if (window.timer() > 0) return;  // a progress window runs on its timer
        // With neither a step nor a timer the window would go on waiting, so the script's end
        // counts as the user closing it.
        note(fmt::format("\"{}\" waits and the script has nothing more for it: closed", title));
        in = make_input(UserInput::Kind::Close);
        break;
      }
      // message_shown() uses up Answer steps while a box is up. One met here means that the
      // expected box did not come.
      if (s->kind == Step::Kind::Answer) {
        fault(fmt::format("\"{}\": {} but no message box is shown", title, describe(*s)));
        ++t->next;
        continue;
      }
      if (preview_step(s->kind)) {
        fault(fmt::format("\"{}\": {} in a window", title, describe(*s)));
        ++t->next;
        continue;
      }
      if (s->kind == Step::Kind::Ticks) {
        if (window.timer() <= 0) {
          fault(fmt::format("\"{}\": {} but the window has no timer", title, describe(*s)));
          ++t->next;
          continue;
        }
        // A negative ticks_left means the count has not begun. ticks(2) sets it to 2; the first
        // two idle calls lower it to 1 and 0 and return. The third finds 0, resets it to -1 for a
        // later Ticks step and goes straight on to the next step.
        if (t->ticks_left < 0) t->ticks_left = s->number;
        if (t->ticks_left > 0) {
          --t->ticks_left;
          return;
        }
        t->ticks_left = -1;
        ++t->next;
        continue;
      }
      // Moved on before the control is looked up, so a step naming an unknown control is reported
      // once instead of being tried over and over. s still points to the step being played.
      ++t->next;
      UserInput u;
      if (needs_control(s->kind)) {
        u.control = resolve(window, s->control);
        if (u.control == 0) {
          fault(fmt::format("\"{}\": {}: the window has no such control", title, describe(*s)));
          continue;
        }
      }
      switch (s->kind) {
        case Step::Kind::Press:
          u.kind = UserInput::Kind::Press;
          break;
        case Step::Kind::Type:
          u.kind = UserInput::Kind::Type;
          u.text = s->text;
          break;
        case Step::Kind::Choose:
          u.kind = UserInput::Kind::Choose;
          u.text = s->text;
          break;
        case Step::Kind::ChooseRow:
          u.kind = UserInput::Kind::ChooseRow;
          u.number = s->number;
          break;
        case Step::Kind::Check:
          u.kind = UserInput::Kind::Check;
          u.on = s->on;
          break;
        case Step::Kind::Focus:
          u.kind = UserInput::Kind::Focus;
          break;
        case Step::Kind::Key:
          u.kind = UserInput::Kind::Key;
          u.key = s->key;
          break;
        case Step::Kind::Close:
          u.kind = UserInput::Kind::Close;
          break;
        case Step::Kind::Resize:
          u.kind = UserInput::Kind::Resize;
          u.number = s->number;
          u.number2 = s->number2;
          break;
        default:
          break;
      }
      note(fmt::format("\"{}\": {}", title, describe(*s)));
      in = std::move(u);
      break;
    }
  }
  // Posted after m_ is released, so that calls back into this display, such as input_refused(),
  // can take the lock.
  if (in) post_input(window.id(), std::move(*in));
}

void HeadlessDisplay::input_refused(WindowId id, const UserInput&, const std::string& reason) {
  std::lock_guard lock(m_);
  fault(fmt::format("\"{}\": input refused: {}", title_of(id), reason));
}

void HeadlessDisplay::message_shown(const MessageRequest& req) {
  // The answer comes from the owner window's next step if that is an Answer, else from the first
  // matching rule, else it is the box's default button.
  unsigned answer = req.box.default_button;
  {
    std::lock_guard lock(m_);
    MessageRecord r;
    r.request = req;
    r.window = title_of(req.owner);
    bool done = false;
    if (const Step* s = req.owner ? next_step(req.owner) : nullptr; s && s->kind == Step::Kind::Answer) {
      // `expect` may be any part of the text, in the same case. A matching step is used up; one
      // that expects other text is reported but stays next in line, and the rules then get their
      // turn.
      if (s->expect.empty() || req.box.text.find(s->expect) != std::string::npos) {
        for (auto& [wid, t] : taken_)
          if (wid == req.owner) ++t.next;
        answer = s->button;
        done = true;
      } else {
        fault(
            fmt::format("\"{}\": expected a box with \"{}\", got \"{}\"", r.window, s->expect, req.box.text));
      }
    }
    if (!done)
      for (auto& rule : script_.rules())
        if (req.box.text.find(rule.contains) != std::string::npos) {
          answer = rule.button;
          done = true;
          break;
        }
    // A button that the box lacks is reported and replaced: a scripted No for a box with just Ok
    // is recorded as Ok. The record still counts as scripted.
    if (done && !(answer & req.box.buttons)) {
      fault(fmt::format("\"{}\": the box \"{}\" has no button {}", r.window, req.box.text,
                        button_name(answer)));
      answer = req.box.default_button;
    }
    r.answer = answer;
    r.scripted = done;
    note(fmt::format("message \"{}\" [{}] -> {}{}", req.box.text, req.box.caption, button_name(answer),
                     done ? "" : " (default)"));
    messages_.push_back(std::move(r));
  }
  // m_ is released by now, so the woken message() call can go on to use this display at once. That
  // call filed the id before showing the box, so the answer finds its entry although
  // message_shown() has not returned yet.
  answer_message(req.id, answer);
}

void HeadlessDisplay::set_clipboard(const std::string& text) {
  std::lock_guard lock(m_);
  clipboard_ = text;
  clipboard_writes_.push_back(text);
  note(fmt::format("clipboard: {}", text));
}

std::string HeadlessDisplay::clipboard() const {
  std::lock_guard lock(m_);
  return clipboard_;
}

PreviewAnswer HeadlessDisplay::show_preview(PreviewModel& preview) {
  PreviewRecord r;
  r.title = preview.title();
  r.procedure = preview.procedure();
  r.pages = preview.page_count();
  // The steps are copied out under the lock, so the preview's own methods run without it and may
  // use this display.
  std::vector<Step> steps;
  {
    std::lock_guard lock(m_);
    int scene = take_scene(r.title, r.procedure, true);
    if (scene >= 0) steps = script_.scenes()[static_cast<std::size_t>(scene)].steps();
    note(fmt::format("preview \"{}\" of {}, {} pages{}", r.title, r.procedure, r.pages,
                     scene < 0 ? " (no scene)" : ""));
  }
  bool answered = false;
  for (auto& s : steps) {
    // Steps after Print or ClosePreview are reported one by one and not played.
    if (answered) {
      std::lock_guard lock(m_);
      fault(fmt::format("preview \"{}\": {} after the preview was closed", r.title, describe(s)));
      continue;
    }
    if (s.kind == Step::Kind::Command) {
      std::optional<int> id;
      // The commands are asked for anew at each step, so one command may change what the next can
      // choose from. If several have the same text, the last one counts.
      for (auto& c : preview.commands())
        if (equal_nocase(plain_text(c.text), plain_text(s.text))) id = c.id;
      if (!id) {
        std::lock_guard lock(m_);
        fault(fmt::format("preview \"{}\" has no command \"{}\"", r.title, s.text));
        continue;
      }
      {
        std::lock_guard lock(m_);
        note(fmt::format("preview \"{}\": {}", r.title, describe(s)));
      }
      r.commands.push_back(s.text);
      preview.take_command(*id);
    } else if (s.kind == Step::Kind::Print || s.kind == Step::Kind::ClosePreview) {
      r.answer = s.kind == Step::Kind::Print ? PreviewAnswer::Print : PreviewAnswer::Close;
      answered = true;
    } else {
      std::lock_guard lock(m_);
      fault(fmt::format("preview \"{}\": {} is no preview step", r.title, describe(s)));
    }
  }
  // Without a Print or ClosePreview step, the answer is the one a new PreviewRecord starts with.
  std::lock_guard lock(m_);
  note(fmt::format("preview \"{}\" -> {}", r.title, r.answer == PreviewAnswer::Print ? "print" : "close"));
  previews_.push_back(r);
  return r.answer;
}

void HeadlessDisplay::offer_file(const std::string& path, const std::string& description) {
  std::lock_guard lock(m_);
  files_.emplace_back(path, description);
  note(fmt::format("file {} ({})", path, description));
}

std::vector<HeadlessDisplay::WindowRecord> HeadlessDisplay::windows() const {
  std::lock_guard lock(m_);
  return windows_;
}

std::optional<WindowView> HeadlessDisplay::last_view(std::string_view name) const {
  std::lock_guard lock(m_);
  // Newest first, closed windows included, so a window opened twice gives the view of its later
  // opening.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (names(name, it->title, it->procedure)) return it->last;
  return std::nullopt;
}

std::vector<HeadlessDisplay::MessageRecord> HeadlessDisplay::messages() const {
  std::lock_guard lock(m_);
  return messages_;
}

std::vector<std::string> HeadlessDisplay::clipboard_writes() const {
  std::lock_guard lock(m_);
  return clipboard_writes_;
}

std::vector<HeadlessDisplay::PreviewRecord> HeadlessDisplay::previews() const {
  std::lock_guard lock(m_);
  return previews_;
}

std::vector<std::pair<std::string, std::string>> HeadlessDisplay::files() const {
  std::lock_guard lock(m_);
  return files_;
}

std::vector<std::string> HeadlessDisplay::errors() const {
  std::lock_guard lock(m_);
  return errors_;
}

std::vector<std::string> HeadlessDisplay::unused_steps() const {
  std::lock_guard lock(m_);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < script_.scenes().size(); ++i) {
    const Scene& s = script_.scenes()[i];
    // A scene that was not taken is listed from its first step, a window's scene from where play
    // stopped: with five steps and `next` at 3, the last two are listed.
    std::size_t from = 0;
    // used_ can be shorter than the scene list, because it grows in take_scene() and not when a
    // script is added.
    if (i < used_.size() && used_[i]) {
      from = s.steps().size();
      for (auto& [wid, t] : taken_)
        if (t.scene == static_cast<int>(i)) from = t.next;
      // preview scenes are used whole
    } else if (s.steps().empty()) {
      out.push_back(fmt::format("{}: never shown", s.name()));
    }
    for (std::size_t k = from; k < s.steps().size(); ++k)
      out.push_back(fmt::format("{}: {}", s.name(), describe(s.steps()[k])));
  }
  return out;
}

std::vector<std::string> HeadlessDisplay::transcript() const {
  std::lock_guard lock(m_);
  return transcript_;
}

}  // namespace rt::ui
