/*
 * Writes the incident log of a run line by line and shows it to the user afterwards if the run had
 * something to say. RunReportWithLog empties the log, writes two heading lines, runs the report
 * and compares the file size before and after to decide between showing and emptying it. Write
 * failures are counted per thread and told at most once per run. RunLogDisplay stands in for a
 * screen: it turns windows, messages and previews into log lines and answers them itself, so code
 * that waits for a user can go on.
 */
#include "zelk/run_log.h"

#include <filesystem>

#include "kep55/kep55.h"
#include "rt/date.h"
#include "rt/global.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "rt/ui/window.h"
#include "vord55/globals.h"
#include "vord55/tables_work.h"
#include "zelk/globals.h"
#include "zelk/shell_open.h"

namespace zelk {

namespace {

struct Faults {
  bool told = false;  // this run's failure was told
  // Not reset by ResetRunLog: it grows over all the runs of the thread, so the failures of one run
  // are the difference between two readings.
  long count = 0;
};
rt::ThreadLocal<Faults> faults;

void tell_once(const rt::data::Status& st) {
  Faults& f = faults.get();
  ++f.count;
  if (f.told) return;
  // Set before the message is shown. If RunLogDisplay takes that message and logging it fails too,
  // the nested call returns above instead of raising another message.
  f.told = true;
  if (kep55::web_host_mode()) return;
  rt::ui::message("No se pudo escribir en el registro de incidencias " + vord55::Relate_RRU.name() + "|" +
                      st.message() + "|El proceso sigue; el registro queda incompleto.",
                  "Registro de incidencias", rt::ui::Icon::Exclamation);
}

class RunLogDisplay final : public rt::ui::Display {
 public:
  void window_opened(const rt::ui::WindowView& view) override {
    AppendRunLog(" Ventana no mostrada al anfitrion web: " + view.title);
  }
  void window_changed(const rt::ui::WindowView&) override {}
  void window_closed(rt::ui::WindowId) override {}
  void window_idle(rt::ui::Window& window) override {
    if (window.timer() > 0) return;  // a timer window goes on by itself
    rt::ui::post_input(window.id(), rt::ui::make_input(rt::ui::UserInput::Kind::Close));
  }
  bool fast_timers() const override { return true; }
  void message_shown(const rt::ui::MessageRequest& request) override {
    std::string line;
    // The message becomes a single log line: "Uno" and "Dos" are logged as " Uno Dos".
    for (const std::string& l : request.lines) line += (line.empty() ? "" : " ") + rt::clip(l);
    AppendRunLog(" " + line);
    // The caller gets the default button as its answer, so whatever that button does is what
    // happens in a run without a user.
    rt::ui::answer_message(request.id, request.box.default_button);
  }
  void set_clipboard(const std::string&) override {}
  std::string clipboard() const override { return {}; }
  rt::ui::PreviewAnswer show_preview(rt::ui::PreviewModel& preview) override {
    AppendRunLog(" Vista previa no mostrada al anfitrion web: " + preview.title());
    return rt::ui::PreviewAnswer::Close;
  }
  void offer_file(const std::string&, const std::string&) override {}
};

}  // namespace

namespace {
void empty_log() {
  if (rt::data::Status st = vord55::Relate_RRU.Reset(); !st.ok()) tell_once(st);
}
}  // namespace

void ResetRunLog() {
  // Cleared before the log is emptied, so that a failure to empty it is told as the new run's
  // first one.
  faults.get().told = false;  // a new run
  empty_log();
}

bool AppendRunLog(std::string_view text) {
  // LINEA belongs to the record that Add writes, so it is filled first. A log that is not open
  // gives an error status and takes the same path as a failed write.
  vord55::RRU.LINEA = text;
  rt::data::Status st = vord55::Relate_RRU.IsOpen()
                            ? vord55::Relate_RRU.Add()
                            : rt::data::Status::error(rt::data::kFileNotOpen, vord55::Relate_RRU.name());
  if (st.ok()) return true;
  tell_once(st);
  return false;
}

long RunLogFailures() {
  return faults.get().count;
}

void RunReportWithLog(rt::ui::WindowId window, std::string_view heading, const std::function<void()>& report) {
  using namespace vord55;
  ResetRunLog();
  AppendRunLog(std::string(heading) + rt::format_picture("d6.", static_cast<double>(rt::today())));
  AppendRunLog("        El Usuario " + GLO_USUARIO.get().str() + " De la Empresa " + GLO_EMPRESA.get().clip());
  // Measured after the two headings, so they do not count as incidents.
  const std::int64_t before = Relate_RRU.file().size();
  report();
  if (Relate_RRU.file().size() == before) {
    empty_log();
    return;
  }
  // This thread's own log: another window's run may set the shared name meanwhile.
  const std::string name = rt::clip(Relate_RRU.name());
  GLO_NOMBRE_RRU = name;
  std::error_code ec;
  // With the error code the check does not throw; a name that cannot be examined is treated like a
  // missing file and nothing is shown.
  if (!std::filesystem::exists(name, ec)) return;
  // The file stays open while it is shown: its lock keeps every other run out of it, and the
  // program that shows it does not need it closed.
  kep55::record_written_file(name);
  rt::ui::display().offer_file(name, "Registro de incidencias");
  OpenFileWithShell(window, name);
}

std::shared_ptr<rt::ui::Display> MakeRunLogDisplay() {
  return std::make_shared<RunLogDisplay>();
}

}  // namespace zelk
