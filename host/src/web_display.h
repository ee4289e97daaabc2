// The web Display: what the procedures show, kept as JSON for the browser, and the browser's
// answers handed back to the windows, boxes and previews. The HTTP side (web_server.h) reads
// the state and the event log and passes the user's actions in; nothing here touches a socket.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rt/ui/display.h"
#include "rt/ui/preview.h"
#include "rt/ui/window.h"

namespace host::web {

nlohmann::json view_json(const rt::ui::WindowView& v);

// The outcome of an action the browser asked for.
struct Outcome {
  int status = 200;  // HTTP status: 200, 400 (bad request), 404 (no such thing), 409 (gone)
  std::string error;
  static Outcome ok() { return {}; }
  static Outcome fail(int status, std::string error) { return {status, std::move(error)}; }
};

class WebDisplay : public rt::ui::Display {
 public:
  WebDisplay();
  ~WebDisplay() override;

  // ---- the Display ----
  void window_opened(const rt::ui::WindowView& view) override;
  void window_changed(const rt::ui::WindowView& view) override;
  void window_closed(rt::ui::WindowId id) override;
  void message_shown(const rt::ui::MessageRequest& request) override;
  void message_closed(std::uint64_t id) override;
  void set_clipboard(const std::string& text) override;
  std::string clipboard() const override;
  rt::ui::PreviewAnswer show_preview(rt::ui::PreviewModel& preview) override;
  void offer_file(const std::string& path, const std::string& description) override;

  // ---- the browser's side ----
  // Everything shown now, with the sequence number of the last event it includes.
  nlohmann::json state() const;
  // Events after `after`, waiting up to `wait` for one; {"reset": true} when the log no longer
  // reaches back that far (the browser then asks for the state again).
  nlohmann::json events_after(std::uint64_t after, std::chrono::milliseconds wait) const;
  // {"window": id, "control": "?Name", "kind": "press" | "type" | ..., "text", "number", "on", "key"}
  Outcome input(const nlohmann::json& request);
  // {"id": box id, "button": "Ok"}
  Outcome answer(const nlohmann::json& request);
  // {"action": "page" | "zoom" | "viewport" | "command" | "print" | "close", "number", "width", "height"}
  Outcome preview_action(std::uint64_t preview, const nlohmann::json& request);
  // Page n of the preview as PNG bytes, rendered on the preview's own thread.
  Outcome preview_page(std::uint64_t preview, int page, std::string& png, std::chrono::milliseconds wait);
  // Every page of the preview as one PDF, made on the preview's own thread: what the browser
  // prints when there is no printer to send the pages to.
  Outcome preview_pdf(std::uint64_t preview, std::string& pdf, std::chrono::milliseconds wait);
  // Files this run wrote (KEP55's record), by index: the only files the browser can fetch.
  static std::vector<std::string> run_files();
  // A file the run just recorded as written (KEP55's listener): offered for download at once.
  void file_written(const std::string& path, std::size_t index);

  // Ends every preview that waits (Close) and wakes the waiting browser requests.
  void shutdown();
  // Windows still open.
  std::vector<rt::ui::WindowId> open_windows() const;

 private:
  struct PreviewJob;
  struct PreviewEntry;
  // The windows and previews of one procedure thread share one number among the threads whose
  // first window is of the same procedure; the browser adds it to the titles of windows that
  // would otherwise read the same ("Vista previa - WEL:ACU610R (2)").
  struct Desk {
    std::string procedure;  // of the thread's first window
    int instance = 1;
    int open = 0;  // windows and previews shown
  };
  int enter_desk(const std::string& procedure);  // the calling thread's number; under m_
  void leave_desk(std::thread::id thread);        // under m_
  nlohmann::json window_json(const rt::ui::WindowView& v) const;  // under m_
  void push(nlohmann::json event);  // under m_
  nlohmann::json preview_json(const PreviewEntry& p) const;
  // Offers a file once; offered again (an export is both recorded and offered), it keeps its one
  // entry and takes the newer description. Under m_.
  void offer(const std::string& path, const std::string& description, std::optional<std::size_t> index);
  Outcome run_job(std::uint64_t preview, const std::shared_ptr<PreviewJob>& job,
                  std::chrono::milliseconds wait);

  mutable std::mutex m_;
  mutable std::condition_variable changed_;
  std::uint64_t seq_ = 0;
  std::deque<std::pair<std::uint64_t, nlohmann::json>> log_;
  std::map<rt::ui::WindowId, rt::ui::WindowView> windows_;
  std::map<rt::ui::WindowId, std::thread::id> window_thread_;
  std::map<std::thread::id, Desk> desks_;
  std::map<std::uint64_t, nlohmann::json> messages_;  // boxes waiting, as sent
  std::map<std::uint64_t, std::shared_ptr<PreviewEntry>> previews_;
  std::vector<nlohmann::json> offered_;
  std::string clipboard_;
  std::uint64_t next_preview_ = 1;
  bool stopping_ = false;
};

}  // namespace host::web
