#include "rt/report_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "rt/paths.h"
#include "rt/report/printer.h"
#include "rt/stop.h"
#include "rt/translator.h"
#include "rt/ui/display.h"
#include "rt/ui/layout.h"

namespace rt {

namespace {

// The folder the runs' page folders are made in: one of the user's own, short, that nobody else
// can enter. When it cannot be had, the system's temporary folder serves: each run's folder is
// made there with mode 0700 all the same.
std::string page_base(const std::string& wanted) {
  if (!wanted.empty()) {
    ensure_private_dir(wanted);
    return wanted;
  }
  const char* t = std::getenv("TMPDIR");
  std::string base = t && *t == '/' ? t : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  base += "/zelk-" + std::to_string(::geteuid());
  if (!ensure_private_dir(base)) return {};
  struct stat st {};
  // Someone else's folder of that name could move ours away under us.
  if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return base;
}

}  // namespace

ReportManager::~ReportManager() = default;

int ReportManager::Init() {
  if (int level = WindowManager::Init(); level != Level::GoOn) return level;
  started_ = asked_ = closed_ = failure_shown_ = false;
  yielding_ = false;
  AddItem(pass_end_);
  return Level::GoOn;
}

int ReportManager::Init(ProcessClass& process, const report::ReportLayout& layout, const Bindings& vars,
                        PrintPreviewClass* preview) {
  process_ = &process;
  layout_ = layout;
  have_layout_ = true;
  vars_ = &vars;
  preview_ = preview;
  process.SetWindow(window());
  if (preview) {
    preview->SetPages(&pages_);
    preview->SetProcedure(procedure());
  }
  return Level::GoOn;
}

int ReportManager::Init(ProcessClass& process, std::string_view module, const Bindings& vars,
                        PrintPreviewClass* preview) {
  const nlohmann::json* j = ui::find_structure(module, ui::kReportStructure);
  if (!j) {
    ReportFailure(std::string(module) + " no tiene la estructura REPORT");
    return Level::Fatal;
  }
  report::ReportLayout layout;
  if (report::Status st = report::parse_report(j->dump(), layout); !st) {
    ReportFailure(std::string(module) + ": " + st.message);
    return Level::Fatal;
  }
  return Init(process, layout, vars, preview);
}

std::string ReportManager::procedure() const {
  return window() ? window()->procedure() : std::string();
}

void ReportManager::Ask() {
  if (!window() || !window()->is_open() || ending()) return;
  // Without a timer the walk would never be stepped.
  if (Timer() <= 0) SetTimer(kDefaultTimer);
  if (!started_) start_run();
  WindowManager::Ask();
}

// What the window's open event does: the report opens, then the walk.
void ReportManager::start_run() {
  started_ = true;
  if (OpenReport() != Level::GoOn) {
    SetResponse(RequestCancelled);
    return;
  }
  if (!process_) return;
  if (data::Status st = process_->Open(); !st) {
    ReportFailure(st.message());
    SetResponse(RequestCancelled);
  }
}

int ReportManager::OpenReport() {
  if (!have_layout_ || !vars_) {
    ReportFailure("El informe no tiene estructura REPORT");
    return Level::Fatal;
  }
  report::ReportOptions options;
  options.page_folder = page_base(page_base_);
  options.image_folder = image_folder_;
  options.files = page_files_;
  if (report::Status st = report_.open(layout_, *vars_, options); !st) {
    ReportFailure(st.message);
    return Level::Fatal;
  }
  return Level::GoOn;
}

int ReportManager::Kill() {
  // A loop that ended without its close event still ends the run.
  if (started_ && !asked_) {
    asked_ = true;
    if (Response == 0) Response = RequestCancelled;
    AskPreview();
  }
  if (int level = WindowManager::Kill(); level != Level::GoOn) return level;
  if (process_) process_->Close();
  pages_ = report::PageSet{};  // the folder goes with the pages not taken
  return Level::GoOn;
}

std::chrono::steady_clock::duration ReportManager::time_slice() const {
  // Most of the interval walks; the rest leaves the window time for the user's input.
  const int t = Timer();
  return std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(t * 8),
                                                       std::chrono::milliseconds(5));
}

int ReportManager::PassEnd::TakeEvent() {
  if (!m_->yielding_) return Level::GoOn;
  const ui::EventType type = m_->event().type;
  // Inside the report's own loop: the timer ends the pass, a close waits for the walk to return.
  if (type == ui::EventType::Timer) return Level::Fatal;
  if (type == ui::EventType::CloseWindow) {
    if (m_->Response == 0) m_->Response = RequestCancelled;
    if (m_->window() && m_->window()->is_open())
      m_->window()->post(ui::make_event(ui::EventType::CloseWindow));
    return Level::Fatal;
  }
  return Level::GoOn;
}

int ReportManager::TakeWindowEvent() {
  const ui::EventType type = event().type;
  int level = WindowManager::TakeWindowEvent();
  if (type == ui::EventType::Timer && !yielding_) take_timer();
  return level;
}

void ReportManager::take_timer() {
  if (!process_ || !process_->opened() || Response != 0 || ending()) return;
  const auto until = std::chrono::steady_clock::now() + time_slice();
  for (int n = 0; Response == 0;) {
    // A stop asked from outside ends the walk as "Cancel" does, between two records.
    if (stop_requested() != 0) {
      SetResponse(RequestCancelled);
      return;
    }
    switch (process_->Step()) {
      case ProcessClass::Outcome::Taken:
      case ProcessClass::Outcome::Filtered:
        break;
      case ProcessClass::Outcome::Exhausted:
        SetResponse(RequestCompleted);
        return;
      case ProcessClass::Outcome::Failed:
        ReportFailure(process_->status().message());
        SetResponse(RequestCancelled);
        return;
      case ProcessClass::Outcome::Stopped:
        SetResponse(RequestCancelled);
        return;
    }
    if (!report_.status().ok()) {
      ReportFailure(report_.status().message);
      if (Response == 0) SetResponse(RequestCancelled);
      return;
    }
    ++n;
    if (per_cycle_ > 0 ? n >= per_cycle_ : std::chrono::steady_clock::now() >= until) break;
  }
}

int ReportManager::TakeCloseEvent() {
  if (Response == 0) Response = RequestCancelled;
  if (started_ && !asked_) {
    asked_ = true;
    AskPreview();
  }
  return WindowManager::TakeCloseEvent();
}

bool ReportManager::ProcessPendingEvents() {
  ui::Window* w = window();
  if (Response != 0 || ending()) return false;
  if (stop_requested() != 0) {
    SetResponse(RequestCancelled);
    return false;
  }
  if (!w || !w->is_open() || yielding_) return true;
  // A Display that waits for real time gets a pass a few times a second: each pass may wait for
  // the timer, which would slow a long loop down.
  const bool fast = ui::display().fast_timers();
  const auto now = std::chrono::steady_clock::now();
  if (!fast && now - last_pass_ < std::chrono::milliseconds(100)) return true;
  const int interval = w->timer();
  // Restarting the interval lets the input waiting now come before the timer that ends the pass.
  w->set_timer(interval > 0 ? interval : 1);
  yielding_ = true;
  WindowManager::Ask();
  yielding_ = false;
  w->set_timer(interval);
  last_pass_ = std::chrono::steady_clock::now();
  return Response == 0 && !ending();
}

void ReportManager::SetTimer(int hundredths) {
  if (window()) window()->set_timer(hundredths);
}

int ReportManager::Timer() const {
  return window() ? window()->timer() : 0;
}

void ReportManager::SetCopies(int copies) {
  copies_ = copies;
  report::Printer::global().set_copies(copies);
}

void ReportManager::TranslateReport() {
  TranslatorClass* t = translator();
  if (!t || !report_.is_open()) return;
  int n = 0;
  for (const report::Band& b : report_.layout().bands)
    for (const report::Control& c : b.controls) {
      ++n;
      if (c.kind == report::ControlKind::Text) report_.set_text(n, t->TranslateString(report_.text(n)));
    }
}

// ---- pages ----

report::Status ReportManager::CloseLastPage() {
  if (closed_ || !report_.is_open()) return report_.status();
  closed_ = true;
  report::Status st = Response == RequestCompleted ? report_.finish() : report_.end_page();
  pages_ = report_.take_pages();
  if (preview_) preview_->SetPages(&pages_);
  if (!st) {
    ReportFailure(st.message);
    if (Response == RequestCompleted) Response = RequestCancelled;
  }
  return st;
}

std::vector<std::string> ReportManager::PreviewQueue() const {
  return pages_.files();
}

void ReportManager::EmptyPreviewQueue() {
  pages_.clear();
}

report::PageSet ReportManager::TakePages() {
  return std::move(pages_);
}

bool ReportManager::ShowPreview() {
  if (!preview_) return false;
  if (pages_.empty()) {
    Message(ui::MessageBox{"El informe no tiene páginas.", "Vista previa", ui::Icon::Information,
                           ui::ButtonOk, ui::ButtonOk});
    return false;
  }
  preview_->SetPages(&pages_);
  preview_->SetProcedure(procedure());
  // The work is done: its progress window ends, full, before the preview shows, so that no
  // "Cancel" stays behind the preview.
  if (process_) process_->SetProgress(100);
  if (window()) {
    window()->flush();
    window()->close();
  }
  return preview_->Display(zoom_);
}

report::Status ReportManager::ReleasePages() {
  if (pages_.empty()) return report::Status::success();
  report::PrintSettings settings = report::Printer::global().settings();
  if (copies_ > 0) settings.copies = copies_;
  std::string title = procedure();
  report::Status st = report::print_pages(pages_.files(), settings, title.empty() ? "ZELK" : title);
  if (!st) {
    // A print that failed is said once, whatever failed before.
    Message(ui::MessageBox{st.message, "Imprimir", ui::Icon::Exclamation, ui::ButtonOk, ui::ButtonOk});
  }
  return st;
}

void ReportManager::AskPreview() {
  CloseLastPage();
  if (Response == RequestCompleted) {
    if (!preview_ || print_without_preview_)
      ReleasePages();
    else if (ShowPreview())
      ReleasePages();
  }
  EmptyPreviewQueue();
}

void ReportManager::ReportFailure(const std::string& message) {
  if (failure_shown_) return;
  failure_shown_ = true;
  Message(ui::MessageBox{message, "Informe", ui::Icon::Exclamation, ui::ButtonOk, ui::ButtonOk});
}

}  // namespace rt
