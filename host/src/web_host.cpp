/*
 * Prepares the folder and run log for web-host calls, and serves an HTTP route that runs one such
 * call at a time. The handler checks the request, claims busy_, runs the procedure on a new thread
 * and waits for its Outcome, then answers with a response number and the indexes of the result and
 * log files. Without ZELK_WEB_SERVER the route registers nothing.
 */
#include "web_host.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "kep55/kep55.h"
#include "kep55/web_request.h"
#include "rt/paths.h"
#include "rt/thread.h"
#include "vord55/tables_work.h"

#ifdef ZELK_WEB_SERVER
#include <httplib.h>

#include <nlohmann/json.hpp>
#endif

namespace host {

namespace fs = std::filesystem;

bool apply_web_host_settings(const Setup& setup, std::vector<std::string>& errors) {
  const rt::OutputSettings& out = setup.settings.output;
  const fs::path output = setup.paths.output;
  fs::path folder = out.web_folder.empty() ? output / "web" : out.web_folder;
  std::string why;
  // On failure neither path is set, and the reason is added to `errors`.
  if (!rt::ensure_private_dir(folder, &why)) {
    errors.push_back("la carpeta del anfitrión web no se puede usar: " + why);
    return false;
  }
  std::string text = fs::absolute(folder).lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  kep55::KEP_PATHVESTRAL = text;
  const fs::path log = out.run_log.empty() ? output / "RRU.TXT" : out.run_log;
  vord55::set_run_log_path(fs::absolute(log).lexically_normal().string());
  return true;
}

#ifdef ZELK_WEB_SERVER
namespace web {

namespace {

using nlohmann::json;

// What the call's thread hands back when it ends.
struct Outcome {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  // 1 means success and 2 anything else; starting at 2 makes a call that ends early count as
  // failed.
  int response = 2;
  std::string result, log;
};

// The index of a file of this run, or null.
json file_index(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code ec;
  const std::string full = fs::absolute(path, ec).lexically_normal().string();
  if (ec || !fs::is_regular_file(full, ec)) return nullptr;
  const auto files = kep55::written_files();
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i] == full) return i;
  return nullptr;
}

void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(json{{"error", why}}.dump(), "application/json");
}

}  // namespace

void WebHostRoute::add_to(httplib::Server& server) {
  server.Post("/api/webhost/salpro91", [this](const httplib::Request& req, httplib::Response& res) {
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("request") || !body["request"].is_string())
      return refuse(res, 400, "se esperaba {\"request\": texto}");
    const std::string request = body["request"].get<std::string>();
    if (rt::char_count(request) > kep55::kWebRequestChars)
      return refuse(res, 400, "la solicitud pasa de 29 caracteres");
    // Parsed only for the verdict; the procedure receives the original text.
    kep55::WebRequest parsed;
    std::string reason;
    if (!kep55::ParseWebRequest(request, parsed, reason)) return refuse(res, 400, "solicitud no válida: " + reason);
    // Test and claim are one atomic step, so two requests cannot both pass. It follows the checks,
    // so a bad request never holds the flag.
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true)) return refuse(res, 409, "hay otra llamada en curso");

    auto outcome = std::make_shared<Outcome>();
    const bool started = rt::start_thread(
        [this, outcome, request] {
          // Declared first so that it is destroyed last, after the lock on outcome->m below is
          // released; locking that mutex twice in one thread would deadlock.
          struct Done {
            WebHostRoute& route;
            Outcome& o;
            ~Done() {
              // Cleared before the handler wakes, so a client that calls again right after its
              // answer does not get 409.
              route.busy_ = false;
              std::lock_guard lock(o.m);
              o.done = true;
              o.cv.notify_all();
            }
          } done{*this, *outcome};
          // Web-host mode for this thread alone: the clerk's windows elsewhere go on as they are.
          kep55::set_thread_host_name(kWebHostName);
          rt::GLOBALRESPONSE = 0;
          const int called = module_.entry().call(kWebHostProcedure, request.c_str());
          std::lock_guard lock(outcome->m);
          outcome->response = called == ZELK_CALL_DONE && rt::GLOBALRESPONSE.get() == 1 ? 1 : 2;
          if (outcome->response == 1) outcome->result = kep55::KEP_TMPFILE.get().clip();
          outcome->log = vord55::Relate_RRU.name();
        },
        25000);
    // The thread body never ran, so Done cannot clear the flag.
    if (!started) {
      busy_ = false;
      return refuse(res, 503, "no se pudo iniciar la llamada");
    }
    std::unique_lock lock(outcome->m);
    outcome->cv.wait(lock, [&] { return outcome->done; });
    res.set_content(json{{"response", outcome->response},
                         {"result", file_index(outcome->result)},
                         {"log", file_index(outcome->log)}}
                        .dump(),
                    "application/json");
  });
}

}  // namespace web
#else
namespace web {
void WebHostRoute::add_to(httplib::Server&) {}
}  // namespace web
#endif

}  // namespace host
