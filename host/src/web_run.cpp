/*
 * Decides whether a run is shown in the browser and, if so, carries it from start-up to teardown.
 * run_web starts the web server first, then installs the display and the listeners, initialises
 * the libraries and the module, and runs the procedure on its own thread. It blocks until the
 * procedure threads have ended and only then takes everything down again. In a build without the
 * web server, web_wanted answers false and run_web returns the setup exit code.
 */
#include "web_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "batch.h"
#include "kep55/kep55.h"
#include "quento/quento.h"
#include "rt/error.h"
#include "rt/paths.h"
#include "rt/thread.h"
#include "web_display.h"
#include "web_host.h"
#include "web_server.h"

extern char** environ;

namespace host {

#ifdef ZELK_WEB_SERVER
namespace {

namespace fs = std::filesystem;

// The front end's folder, fixed at start: $ZELK_WEB_DIR, else share/zelk/web beside the program,
// else web/ of the source tree the build folder lives in.
std::string assets_folder() {
  std::vector<fs::path> tries;
  if (const char* dir = std::getenv("ZELK_WEB_DIR"); dir && *dir) tries.emplace_back(dir);
  std::error_code ec;
  // When the link cannot be read, both folders relative to the program are skipped. For a program
  // at build/host/zelk the second one is build/host/../../web, the web folder beside build.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    tries.push_back(exe.parent_path() / "../share/zelk/web");
    tries.push_back(exe.parent_path() / "../../web");
  }
#ifdef ZELK_SOURCE_WEB_DIR
  tries.emplace_back(ZELK_SOURCE_WEB_DIR);  // the tree this program was built from
#endif
  for (auto& t : tries)
    if (fs::is_regular_file(t / "index.html", ec)) return fs::canonical(t, ec).string();
  return {};
}

// Opens the address in the user's browser when there is a desktop; the address is one argument,
// no shell is involved.
void open_browser(const std::string& url) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
  // Unset, empty or "0" still opens the browser; other values keep it closed.
  if (const char* no = std::getenv("ZELK_NO_BROWSER"); no && *no && std::string(no) != "0") return;
  pid_t pid = 0;
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's output is discarded so that it does not mix with the address printed on this
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  (void)pid;  // xdg-open ends by itself; its exit is not waited for
}

}  // namespace
#endif

bool web_wanted(const Options& o, const std::vector<std::string>& args) {
#ifdef ZELK_WEB_SERVER
  // The word "run" among the arguments means the command was typed, so the browser is not used
  // even if ZELK_WEB is set.
  if (o.command != "run" || std::find(args.begin(), args.end(), "run") != args.end()) return false;
  const char* env = std::getenv("ZELK_WEB");
  if (env && *env) return std::string(env) != "0";
  return ::isatty(STDOUT_FILENO) == 1;
#else
  (void)o, (void)args;
  return false;
#endif
}

int run_web(const Options& o, ModuleLibrary& module, const Procedure& p, const Setup& setup) {
#ifdef ZELK_WEB_SERVER
  (void)o;
  std::string assets = assets_folder();
  if (assets.empty()) {
    std::cerr << "zelk: no se encuentra la interfaz web (index.html); ZELK_WEB_DIR indica su carpeta\n";
    return kExitSetup;
  }
  // The server holds a reference to this object and the file listener a raw pointer, so it must
  // outlive both; the teardown stops the one and clears the other before returning.
  auto display = std::make_shared<web::WebDisplay>();
  web::WebServer server(*display, assets);
  web::WebHostRoute webhost(module);
  // Must precede start(), which is where the extra routes are registered.
  server.add_routes([&webhost](httplib::Server& s) { webhost.add_to(s); });
  std::string error;
  if (!server.start(error)) {
    std::cerr << "zelk: " << error << "\n";
    return kExitSetup;
  }
  rt::ui::install_display(display);
  // Every file the run writes is offered in the browser as it is written.
  kep55::set_written_file_listener(
      [d = display.get()](const std::string& path, std::size_t index) { d->file_written(path, index); });

  rt::ErrorClass host_errors;
  host_errors.Init(rt::thread_error_status());
  host_errors.set_sink([](const rt::ErrorReport& r) {
    rt::ui::message(r.text + (r.file.empty() ? "" : "|" + r.file), "ZELK - Error", rt::ui::Icon::Hand,
                    rt::ui::ButtonOk);
  });
  rt::set_stop_handler(
      [](int code, const std::string& text) { std::cerr << "zelk: error " << code << ": " << text << "\n"; });
  rt::ui::set_end_handler([](const std::string& text) { std::cerr << "zelk: fin pedido: " << text << "\n"; });

  kep55::KEP55_INIT(&host_errors, nullptr);
  quento::QUENTO_INIT(&host_errors, nullptr);
  module.entry().init(&host_errors, nullptr);

  std::cout << p.name << ", usuario " << setup.user << ", base de datos " << setup.database << "\n"
            << "Los archivos de los informes quedan en " << rt::output_dir().string() << "\n"
            << "Abra en el navegador: " << server.url() << std::endl;
  open_browser(server.url());

  // The thread's lambda captures name and module by reference; the wait below keeps this frame
  // alive while they are in use.
  std::string name = p.name;
  bool started = rt::start_thread([&] { module.entry().call(name.c_str(), ""); }, 25000);
  while (started && !rt::wait_for_threads(1000)) {
  }
  std::cout << "Todas las ventanas se cerraron." << std::endl;

  // Requests stop before the module and libraries they can reach are shut down. The kills run in
  // the reverse order of the inits, and the module is unloaded last.
  server.stop();
  kep55::set_written_file_listener({});
  module.entry().kill();
  quento::QUENTO_KILL();
  kep55::KEP55_KILL();
  rt::ui::set_end_handler({});
  rt::set_stop_handler({});
  rt::ui::install_display(nullptr);
  module.unload();
  return started ? kExitDone : kExitNotCompleted;
#else
  (void)o, (void)module, (void)p, (void)setup;
  return kExitSetup;
#endif
}

}  // namespace host
