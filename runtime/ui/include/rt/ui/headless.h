// The headless Display: tests and batch runs. A script answers windows, boxes and previews by
// name, and everything shown is recorded.
//
//   rt::ui::Script script;
//   script.window("En rangos de Periodos")          // by title or procedure name
//       .choose("?GLO:TIPO_INF", "Sumario")
//       .type("?GLO:ANO_D", "2024")
//       .key("Alt+F12").answer(rt::ui::ButtonCancel, "Define Seguridad")
//       .press("?Close");
//   auto headless = std::make_shared<rt::ui::HeadlessDisplay>(script);
//   rt::ui::install_display(headless);
//
// Each window that opens takes the first unused scene whose name matches its title or its
// procedure; it gets the scene's steps one by one whenever it waits for input. A window without a
// scene, or at the end of its scene, is closed, unless it runs a timer (a progress window), which
// then goes on with its timer. A box is answered by the next step of its window's scene when that
// step is an answer, else by the first matching message rule, else by its default button.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rt/ui/display.h"
#include "rt/ui/window.h"

namespace rt::ui {

struct Step {
  enum class Kind : std::uint8_t {
    Press,
    Type,
    Choose,
    ChooseRow,
    Check,
    Focus,
    Key,
    Close,
    Resize,
    Answer,
    Ticks,
    Command,
    Print,
    ClosePreview
  };
  Kind kind = Kind::Press;
  std::string control;  // name, or the text of a button or menu item ("&" ignored)
  std::string text;
  int number = 0, number2 = 0;
  bool on = false;
  rt::ui::Key key = rt::ui::Key::None;
  unsigned button = 0;
  std::string expect;  // Answer: a text the box must contain
};
std::string describe(const Step& s);

class Scene {
 public:
  explicit Scene(std::string name, bool preview = false) : name_(std::move(name)), preview_(preview) {}

  // windows
  Scene& press(std::string control);
  Scene& type(std::string control, std::string text);
  Scene& choose(std::string control, std::string text);  // drop-list item, list row or radio
  Scene& choose_row(std::string control, int row);       // list row by position, 1-based
  Scene& check(std::string control, bool on);
  Scene& focus(std::string control);  // moves the focus into the control
  Scene& key(rt::ui::Key k);
  Scene& key(std::string_view name);  // "Alt+F12"
  Scene& close();
  Scene& resize(int width, int height);
  Scene& answer(unsigned button, std::string expect = {});  // the next message box
  Scene& ticks(int n);                                      // lets n timer events pass
  // previews
  Scene& command(std::string text);  // a menu item of the preview ("Exportacion")
  Scene& print();
  Scene& close_preview();

  const std::string& name() const { return name_; }
  bool preview() const { return preview_; }
  std::vector<Step>& steps() { return steps_; }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  Scene& add(Step s) {
    steps_.push_back(std::move(s));
    return *this;
  }
  std::string name_;
  bool preview_;
  std::vector<Step> steps_;
};

class Script {
 public:
  Scene& window(std::string title_or_procedure);
  Scene& preview(std::string title_or_procedure);
  // Any box whose text contains `contains` gets `button`, when no scene step answers it.
  Script& on_message(std::string contains, unsigned button);

  // The same in JSON, for batch runs (docs/ui.md). nullopt and `error` set when it is malformed.
  static std::optional<Script> from_json(std::string_view text, std::string* error);

  // A deque: the scene references that window() and preview() answer stay valid.
  std::deque<Scene>& scenes() { return scenes_; }
  const std::deque<Scene>& scenes() const { return scenes_; }
  struct Rule {
    std::string contains;
    unsigned button;
  };
  const std::vector<Rule>& rules() const { return rules_; }

 private:
  std::deque<Scene> scenes_;
  std::vector<Rule> rules_;
};

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay() = default;
  explicit HeadlessDisplay(Script script) : script_(std::move(script)) {}

  // Adds scenes and message rules after those already there.
  void add_script(Script script);
  // Every record line is also handed here (batch runs print them).
  void set_log(std::function<void(const std::string&)> log);

  struct WindowRecord {
    WindowId id = 0;
    std::string title, procedure, module, structure;
    bool closed = false;
    int scene = -1;   // index of the scene it took, -1 when none
    WindowView last;  // as last told
  };
  struct MessageRecord {
    MessageRequest request;
    std::string window;  // title of the owner window, empty when none
    unsigned answer = 0;
    bool scripted = false;  // answered by a step or rule, not by default
  };
  struct PreviewRecord {
    std::string title, procedure;
    int pages = 0;
    std::vector<std::string> commands;
    PreviewAnswer answer = PreviewAnswer::Close;
  };

  std::vector<WindowRecord> windows() const;
  // The last view of the most recent window with this title or procedure; nullopt when none.
  std::optional<WindowView> last_view(std::string_view title_or_procedure) const;
  std::vector<MessageRecord> messages() const;
  std::vector<std::string> clipboard_writes() const;
  std::vector<PreviewRecord> previews() const;
  std::vector<std::pair<std::string, std::string>> files() const;
  // Script faults: unknown or unusable controls, unexpected boxes, refused input.
  std::vector<std::string> errors() const;
  // Steps not used: "scene name: step" per line.
  std::vector<std::string> unused_steps() const;
  // Everything in order, one line per happening.
  std::vector<std::string> transcript() const;

  void window_opened(const WindowView& view) override;
  void window_changed(const WindowView& view) override;
  void window_closed(WindowId id) override;
  void window_idle(Window& window) override;
  void input_refused(WindowId id, const UserInput& in, const std::string& reason) override;
  bool fast_timers() const override { return true; }
  void message_shown(const MessageRequest& request) override;
  void set_clipboard(const std::string& text) override;
  std::string clipboard() const override;
  PreviewAnswer show_preview(PreviewModel& preview) override;
  void offer_file(const std::string& path, const std::string& description) override;

 private:
  struct Taken {
    int scene = -1;
    std::size_t next = 0;
    int ticks_left = -1;
  };
  int take_scene(const std::string& title, const std::string& procedure, bool preview);
  WindowRecord* record(WindowId id);
  std::string title_of(WindowId id) const;
  void note(std::string line);  // under the lock
  void fault(std::string line);
  // Next step for the window: nullptr when its scene is used up.
  const Step* next_step(WindowId id);

  mutable std::mutex m_;
  Script script_;
  std::vector<bool> used_;  // per scene
  std::vector<std::pair<WindowId, Taken>> taken_;
  std::vector<WindowRecord> windows_;
  std::vector<MessageRecord> messages_;
  std::vector<std::string> clipboard_writes_;
  std::string clipboard_;
  std::vector<PreviewRecord> previews_;
  std::vector<std::pair<std::string, std::string>> files_;
  std::vector<std::string> errors_;
  std::vector<std::string> transcript_;
  std::function<void(const std::string&)> log_;
};

}  // namespace rt::ui
