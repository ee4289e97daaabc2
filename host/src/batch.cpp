/*
 * Runs one procedure on the headless display and turns what happened into a transcript on standard
 * output and an exit code. run_batch checks the --set values, builds the script, installs the
 * display and the handlers, starts the procedure on its own thread and waits for it. The handlers
 * leave what they learn in one Happenings, under its mutex, and run_batch weighs that together
 * with the call's result once the wait is over. The library is unloaded only after the procedure's
 * threads have ended; otherwise the process exits directly.
 */
#include "batch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

#include "kep55/kep55.h"
#include "quento/quento.h"
#include "rt/data/connection.h"
#include "rt/error.h"
#include "rt/registry.h"
#include "rt/stop.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "set_values.h"
#include "stop_signals.h"

namespace host {

namespace {

// What happened during the run, as the handlers saw it.
struct Happenings {
  // Held for each access while a procedure thread may still be running a handler.
  std::mutex m;
  std::string end_text;   // the stop box's "end" was chosen
  std::string stop_text;  // a runtime stop ended a procedure
  int stop_code = 0;
  std::vector<std::string> errors;
};

// The search resumes at the start of the text just put in, which holds no bar, so the loop moves
// on and ends: "a|b" becomes "a / b". A CR LF pair becomes two blanks.
std::string one_line(std::string s) {
  for (std::size_t i = 0; (i = s.find('|', i)) != std::string::npos;) s.replace(i, 1, " / ");
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// A window may carry the procedure's name or its key. The empty-key test keeps a window with no
// procedure text from matching a procedure that has no key.
bool same_procedure(const std::string& shown, const Procedure& p) {
  return rt::equal_nocase(shown, p.name) || (!p.key.empty() && rt::equal_nocase(shown, p.key));
}

void print_menus(const rt::ui::WindowView& v) {
  for (const auto& c : v.controls) {
    if (c.kind != rt::ui::ControlKind::Menu && c.kind != rt::ui::ControlKind::Item) continue;
    int depth = 0;
    // Parents count from 1, so parent 3 is controls[2]; 0 or a number past the end stops the
    // climb. An item under a menu whose own parent is 0 gets depth 1, two blanks of indent.
    for (int p = c.parent; p > 0 && p <= static_cast<int>(v.controls.size());
         p = v.controls[static_cast<std::size_t>(p - 1)].parent)
      ++depth;
    // Hidden wins: a control both hidden and disabled shows only the first mark.
    std::string state = !c.visible ? " (oculto)" : c.disabled ? " (deshabilitado)" : "";
    std::cout << "    " << std::string(static_cast<std::size_t>(depth) * 2, ' ')
              << (c.kind == rt::ui::ControlKind::Menu ? "menú " : "") << "\"" << c.text << "\"" << state
              << "\n";
  }
}

// One output of the run as the transcript shows it.
std::string output_line(const kep55::OutputRecord& r, bool stopped) {
  // Carries its own leading blank and parentheses, so the cases below can append it whether or not
  // there is a reason.
  const std::string why = r.why.empty() ? std::string() : " (" + one_line(r.why) + ")";
  switch (r.state) {
    // The one state whose wording depends on `stopped`: a file recorded as written is still shown
    // as incomplete when the run was cut short.
    case kep55::OutputState::Written:
      return (stopped ? "archivo (incompleto): " : "archivo: ") + r.what;
    case kep55::OutputState::Incomplete:
      return "archivo (incompleto): " + r.what;
    case kep55::OutputState::NotWritten:
      return "archivo no escrito: " + r.what + why;
    case kep55::OutputState::NotPrinted:
      return "no impreso: " + (r.what.empty() ? std::string("impresora") : r.what) + why;
    case kep55::OutputState::NotSent:
      return "correo no enviado: " + r.what + why;
    case kep55::OutputState::Sent:
      return "correo enviado a " + r.what + why;
  }
  return r.what;
}

// Waits for the procedure's threads. A stop asked meanwhile gets some time to end the report
// between rows; the time limit holds in any case.
bool wait_for_procedure(long timeout_s) {
  using clock = std::chrono::steady_clock;
  // A steady clock, so a change of the system time neither shortens nor stretches the limit.
  const auto limit = clock::now() + std::chrono::seconds(timeout_s);
  std::optional<clock::time_point> stop_limit;
  // Waits in short slices, so that the limits and a stop request are looked at in between.
  while (!rt::wait_for_threads(100)) {
    const auto now = clock::now();
    if (now >= limit || (stop_limit && now >= *stop_limit)) return false;
    // Set once, at the first sight of the stop, so a second request does not extend it. With a
    // timeout of 600, a stop seen at second 100 gives up at 130, but one seen at 590 gives up at
    // 600.
    if (!stop_limit && rt::stop_requested() != 0) stop_limit = now + std::chrono::seconds(30);
  }
  return true;
}

}  // namespace

// On failure `error` is set and the script returned is empty, so the caller must look at `error`
// before using the result.
rt::ui::Script batch_script(const Options& o, const Procedure& procedure, std::string& error) {
  rt::ui::Script s;
  if (!o.script.empty()) {
    std::ifstream in(o.script);
    if (!in) {
      error = "no se puede leer el guion " + o.script;
      return s;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = rt::ui::Script::from_json(text.str(), &error);
    if (!parsed) {
      error = o.script + ": " + error;
      return s;
    }
    s = std::move(*parsed);
  }
  rt::ui::Scene& dest = s.window("O_GETDEV");
  // The spelling must be the dialog's own; parse_options has already stored it so, and "--dest
  // disco" gives "?Destino:Disco" here.
  dest.choose("?KEP:DESTINO", "?Destino:" + (o.dest.empty() ? std::string("Pantalla") : o.dest));
  if (!o.tmpfile.empty()) dest.type("?KEP:TMPFILE", o.tmpfile);
  dest.press("?Aceptar");
  rt::ui::Scene& preview = s.preview(procedure.name);
  // The export is added ahead of the closing answer, so that the preview is still there to take
  // the command.
  if (!o.export_format.empty()) {
    preview.command("Exportacion");
    s.window("KEP55:WINEXPEXCEL").choose("?Formato", o.export_format).press("?Exportar");
  }
  if (o.print || o.dest == "Disco")
    preview.print();
  else
    preview.close_preview();
  return s;
}

// Expects `module` loaded. The returns before the thread starts leave it loaded; the later ones
// come after the unload.
int run_batch(const Options& o, ModuleLibrary& module, const Procedure& p, const Setup& setup) {
  // Every name --set gives must be a variable of the process, and every value must fit it as it
  // is, before anything runs.
  for (auto& [name, value] : o.sets) {
    // Only checks here; the values are stored later, on the procedure's thread. An unknown name
    // ends with the usage code, a value that does not fit with the not-completed code.
    rt::Variable* var = rt::Registry::global().find(name);
    if (!var) {
      std::cerr << "zelk: --set: no hay ninguna variable global " << name << "\n";
      return kExitUsage;
    }
    if (std::string why = set_value_problem(var->info(), value); !why.empty()) {
      // The bytes are made valid UTF-8 before the cut, and the dots appear only past 60
      // characters: 60 are shown whole, 61 get "...".
      std::cerr << "zelk: --set " << name << "=" << one_line(rt::cut(rt::sanitize_utf8(value), 60))
                << (rt::char_count(value) > 60 ? "..." : "") << ": " << why << "\n";
      return kExitNotCompleted;
    }
  }
  std::string script_error;
  rt::ui::Script script = batch_script(o, p, script_error);
  if (!script_error.empty()) {
    std::cerr << "zelk: " << script_error << "\n";
    return kExitUsage;
  }
  // The local pointer stays after the display is handed over, because the windows, messages and
  // previews are read from it once the run is over.
  auto headless = std::make_shared<rt::ui::HeadlessDisplay>(std::move(script));
  if (o.verbose) headless->set_log([](const std::string& line) { std::cerr << "  · " << line << "\n"; });
  rt::ui::install_display(headless);

  Happenings seen;
  rt::ErrorClass host_errors;
  host_errors.Init(rt::thread_error_status());
  host_errors.set_sink([&seen](const rt::ErrorReport& r) {
    // The message box gets the text with its bar; the copy kept for the transcript goes through
    // one_line, so "text|file" is stored as "text / file".
    std::string text = r.text + (r.file.empty() ? "" : "|" + r.file);
    {
      // The lock ends before the message is shown. The mutex is not recursive, so if showing the
      // box led to one of the handlers below, holding it here would deadlock.
      std::lock_guard lock(seen.m);
      seen.errors.push_back(one_line(text));
    }
    rt::ui::message(text, "ZELK - Error", rt::ui::Icon::Hand, rt::ui::ButtonOk);
  });
  rt::set_stop_handler([&seen](int code, const std::string& text) {
    std::lock_guard lock(seen.m);
    seen.stop_code = code;
    seen.stop_text = text;
  });
  rt::ui::set_end_handler([&seen](const std::string& text) {
    std::lock_guard lock(seen.m);
    seen.end_text = text;
  });

  // Each statement as it runs, ended by ";": the file replays in a database's own shell.
  std::ofstream sql_log;
  // Keeps two statements from mixing in the file if they are reported by different threads.
  std::mutex sql_log_m;
  if (!o.sql_log.empty()) {
    sql_log.open(o.sql_log, std::ios::trunc);
    if (!sql_log) {
      std::cerr << "zelk: --sql-log: no se puede escribir " << o.sql_log << "\n";
      return kExitUsage;
    }
    rt::data::set_statement_observer([&](std::string_view statement) {
      std::lock_guard lock(sql_log_m);
      sql_log << statement << ";\n";
    });
  }
  // Locals are destroyed in reverse order, so this removes the observer before the stream and the
  // mutex its lambda refers to are gone, on each return below.
  struct ObserverReset {
    ~ObserverReset() { rt::data::set_statement_observer(nullptr); }
  } observer_reset;

  // Which database the run uses is said first, before anything can go wrong.
  std::cout << p.name << " (" << p.kind << "), usuario " << setup.user
            << (setup.group.empty() ? std::string() : " (" + setup.group + ")") << ", base de datos "
            << setup.database << (setup.demo ? " (demostración)" : "") << std::endl;
  install_stop_signals();
  // run_outputs also holds records made before this run. With 2 before and 5 after, the erase
  // further down leaves the 3 that belong to it.
  const std::size_t outputs_before = kep55::run_outputs().size();
  kep55::KEP55_INIT(&host_errors, nullptr);
  quento::QUENTO_INIT(&host_errors, nullptr);
  module.entry().init(&host_errors, nullptr);

  // Stays -1 until the call returns. Atomic, as are the two values below, because they are read
  // here even when the procedure's thread has not finished.
  std::atomic<int> called{-1};
  std::atomic<int> response{0};
  // A call for the web host (KEP:PROCESO_WEB "Quib.exe") shows no window: its outcome is its response.
  std::atomic<bool> web_call{false};
  // The thread uses these copies by reference, so they must outlive it. They do: while a thread is
  // left this function never returns, it ends the process.
  std::string name = p.name, arg = o.argument;
  auto sets = o.sets;
  bool bad_value = false;
  std::string bad_set;
  std::mutex bad_m;
  bool started = rt::start_thread(
      [&] {
        // Per-thread globals belong to the procedure's thread, so the values are set there.
        for (auto& [var, value] : sets)
          if (!rt::Registry::global().find(var)->set_text(value)) {
            // The first refused value ends the thread before the procedure is called. `called` is
            // then still -1, which is why the outcome below tests bad_value first.
            std::lock_guard lock(bad_m);
            bad_value = true;
            bad_set = var + "=" + value;
            return;
          }
        // Read after the values are set, because a --set may be what turns this mode on.
        web_call = kep55::web_host_mode();
        called = module.entry().call(name.c_str(), arg.c_str());
        response = rt::GLOBALRESPONSE.get();
      },
      25000);
  // A thread that never started counts as in time, so that the outcome names the failed start and
  // not the time limit.
  const bool ended_in_time = !started || wait_for_procedure(o.timeout_s);
  bool ended = started && ended_in_time;
  // The cause is negative, so the tests for a signal, which look for a number above 0, do not take
  // the time limit for one.
  if (started && !ended) {
    // The reports stop between rows; whatever is still open is closed, as when the host ends.
    rt::request_stop(kTimeoutStop);
    for (auto& w : headless->windows())
      if (!w.closed) rt::ui::post_input(w.id, rt::ui::make_input(rt::ui::UserInput::Kind::Close));
    // A second chance to end cleanly. Success here allows the unload, but ended_in_time stays
    // false and the run is still told as timed out.
    ended = rt::wait_for_threads(10000);
  }
  // A signal that came when the report had already walked to its end stopped nothing.
  const int stop_signal = rt::stop_requested() > 0 && (p.kind != "report" || response != rt::RequestCompleted)
                              ? rt::stop_requested()
                              : 0;

  // What the run showed and wrote.
  std::vector<kep55::OutputRecord> outputs = kep55::run_outputs();
  outputs.erase(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(outputs_before));
  // Kept for the whole run, since the records are not matched to previews: one failed print marks
  // each preview answered with print as not printed.
  bool print_failed = false;
  for (auto& r : outputs) print_failed = print_failed || r.state == kep55::OutputState::NotPrinted;
  bool window_opened = false;
  for (auto& w : headless->windows()) {
    // Remembers whether the procedure's own window was among those shown; a window procedure whose
    // call returned normally without one is told as not completed.
    window_opened = window_opened || same_procedure(w.procedure, p);
    std::cout << "  ventana \"" << w.title << "\" (" << w.procedure << ")\n";
    print_menus(w.last);
  }
  // Ends up holding the newest message, which serves as the reason when a report was cancelled or
  // a window did not open.
  std::string last_message;
  for (auto& m : headless->messages()) {
    last_message = one_line(m.request.box.text);
    std::cout << "  mensaje: " << last_message << " [" << rt::ui::button_name(m.answer) << "]\n";
  }
  for (auto& pv : headless->previews())
    std::cout << "  vista previa \"" << pv.title << "\": " << pv.pages
              << (pv.pages == 1 ? " página" : " páginas")
              << (pv.answer != rt::ui::PreviewAnswer::Print ? "" : print_failed ? ", no impresa" : ", impresa")
              << "\n";
  bool stopped = called == ZELK_CALL_STOPPED;
  {
    std::lock_guard lock(seen.m);
    // The call's result alone is not enough: it is still -1 when the thread has not come back,
    // while the handler may already have recorded the stop.
    stopped = stopped || !seen.stop_text.empty();
  }
  stopped = stopped || stop_signal != 0;
  // A run that was stopped may have left its files part-written: they are not offered as done.
  bool undelivered = false;
  for (auto& r : outputs) {
    undelivered = undelivered || !kep55::delivered(r.state);
    std::cout << "  " << output_line(r, stopped) << "\n";
  }
  for (auto& [path, what] : headless->files())
    std::cout << "  archivo ofrecido: " << path << " (" << what << ")\n";
  {
    std::lock_guard lock(seen.m);
    if (!seen.stop_text.empty())
      std::cout << "  detenido: error " << seen.stop_code << ": " << one_line(seen.stop_text) << "\n";
    else if (stop_signal != 0)
      std::cout << "  detenido por " << signal_name(stop_signal) << "\n";
  }
  if (o.verbose)
    for (auto& e : headless->errors()) std::cerr << "  guion: " << e << "\n";

  // Did it complete?
  std::string why;
  // Used only when `why` ends up filled. SIGINT, number 2, gives 130 and SIGTERM, number 15, gives
  // 143.
  const int code = stop_signal != 0 ? kExitSignal + stop_signal : kExitNotCompleted;
  {
    // The first match wins, so causes come before their effects: a timeout or a bad value leaves
    // `called` at -1 and must be told before that is examined. The web branches stand before the
    // window test because such a call shows none. An empty `why` means the procedure completed.
    std::lock_guard lock(seen.m);
    if (!started)
      why = "no se pudo iniciar el proceso";
    else if (!ended_in_time)
      why = stop_signal != 0 ? "detenido por " + signal_name(stop_signal) + ", no terminó a tiempo"
                             : "no terminó en " + std::to_string(o.timeout_s) + " segundos";
    else if (bad_value)
      why = "--set " + bad_set + ": el valor no sirve para esa variable";
    else if (!seen.end_text.empty())
      why = "se pidió terminar la aplicación: " + one_line(seen.end_text);
    else if (called == ZELK_CALL_NOT_BUILT)
      why = "no está en esta versión";
    else if (called == ZELK_CALL_STOPPED)
      why = "error " + std::to_string(seen.stop_code) + ": " + seen.stop_text;
    else if (stop_signal != 0)
      why = "detenido por " + signal_name(stop_signal);
    else if (called != ZELK_CALL_DONE)
      why = "no se pudo ejecutar";
    else if (web_call && response != rt::RequestCompleted)
      why = "la llamada del anfitrión web no entregó su resultado (respuesta " + std::to_string(response.load()) +
            "; vea el registro de incidencias)";
    else if (web_call)
      why.clear();
    else if (p.kind == "report" && response != rt::RequestCompleted)
      why = last_message.empty() ? "cancelado" : "cancelado (" + last_message + ")";
    else if ((p.kind == "window" || p.kind == "menu" || p.kind == "selection list" || p.kind == "form") &&
             !window_opened)
      why = "la ventana no se abrió" + (last_message.empty() ? std::string() : " (" + last_message + ")");
  }

  // Shut down in the reverse of the init order. The two handlers refer to `seen`, so they are
  // removed before it goes out of scope.
  module.entry().kill();
  quento::QUENTO_KILL();
  kep55::KEP55_KILL();
  rt::ui::set_end_handler({});
  rt::set_stop_handler({});
  if (!ended) {
    // A procedure still runs: the library cannot be unloaded under it.
    std::cerr << "zelk: " << p.name << " no se completó: " << why << "\n";
    std::cout.flush();
    // _Exit flushes no stream and runs no destructor, so the standard output has to be pushed out
    // by hand first.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  // The display is taken away while the library's code is still loaded, and the unload comes last.
  rt::ui::install_display(nullptr);
  module.unload();
  if (!why.empty()) {
    std::cerr << "zelk: " << p.name << " no se completó: " << why << "\n";
    return code;
  }
  // Done, but not everything asked for was delivered, or something went wrong on the way.
  if (undelivered || !seen.errors.empty()) {
    std::cout << "  completado con errores\n";
    std::cerr << "zelk: " << p.name << " se completó con errores: "
              << (undelivered ? "no se entregó todo lo pedido" : one_line(seen.errors.front())) << "\n";
    return kExitWithErrors;
  }
  std::cout << "  completado\n";
  return kExitDone;
}

}  // namespace host
