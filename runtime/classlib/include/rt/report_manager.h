// The report manager: runs a report over its progress window. Run() is Init, the event loop of
// the progress window (the report is opened, then the process view is walked on the window's
// timer events), AskPreview when the walk ends, and Kill; it answers the response (1 completed,
// 2 cancelled).
//
//   class ReportRunner : public rt::ReportManager {
//     int Init() override {
//       if (int level = ReportManager::Init()) return level;
//       ...
//       Open(progress_window);
//       SetTimer(10);
//       processor.Init(view, &relation, rt::kProgressPctText, &progress, &stepper, "CPT:CONCEPTO");
//       AddItem(rt::kProgressCancel, rt::RequestCancelled);
//       if (int level = ReportManager::Init(processor, "ZELK002", vars, &viewer)) return level;
//       ...
//     }
//     int OpenReport() override {
//       if (int level = ReportManager::OpenReport()) return level;
//       Report().set_image(14, logo);   // the report is the target of every property step
//       ...
//     }
//     void AskPreview() override;       // close the last page, copy the page names, deliver, ...
//   };
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/print_preview.h"
#include "rt/process.h"
#include "rt/registry.h"
#include "rt/report/layout.h"
#include "rt/report/report.h"
#include "rt/window_manager.h"

namespace rt {

class ReportManager : public WindowManager {
 public:
  ReportManager() = default;
  // The progress window that Open() opens.
  explicit ReportManager(ui::Window& progress_window) : WindowManager(progress_window) {}
  ~ReportManager() override;

  // The window part: WindowManager::Init and a fresh run.
  int Init() override;
  // The report part: the process that walks the data, the REPORT structure and the variables it
  // is opened with (they must outlive the run), and the preview (null: the pages go to the
  // printer). The REPORT structure may be given by its layout module. Fatal when it is not valid.
  int Init(ProcessClass& process, const report::ReportLayout& layout, const Bindings& vars,
           PrintPreviewClass* preview);
  int Init(ProcessClass& process, std::string_view module, const Bindings& vars, PrintPreviewClass* preview);
  // Opens the report and the walk, then runs the progress window's loop.
  void Ask() override;
  // WindowManager::Kill, then the walk is closed and the pages not taken are removed.
  int Kill() override;
  // Timer events walk the view (the base's window events first).
  int TakeWindowEvent() override;
  // The walk ended: AskPreview once, then the window closes.
  int TakeCloseEvent() override;

  // Opens the report with its variables (the run's page folder is made); the report's own
  // property steps follow in the override, on Report(). Fatal when it cannot be opened.
  virtual int OpenReport();
  // Completed: the last page is closed and the pages shown in the preview (or printed at once,
  // with print-without-preview or without a preview) and printed when the preview's answer says
  // so. Otherwise only the last page is closed. The preview's queue is emptied in both cases.
  virtual void AskPreview();

  // ---- settings ----
  // The progress window's timer interval in hundredths of a second; a window without one gets
  // kDefaultTimer when the loop starts.
  static constexpr int kDefaultTimer = 10;
  void SetTimer(int hundredths);
  int Timer() const;
  void SetPrintWithoutPreview(bool on) { print_without_preview_ = on; }
  bool PrintWithoutPreview() const { return print_without_preview_; }
  // The zoom the preview opens at (rt::ui::kZoomPageWidth, ...; 0: the preview's own).
  void SetZoom(int zoom) { zoom_ = zoom; }
  int Zoom() const { return zoom_; }
  // The copies printed; also the process printer's setting.
  void SetCopies(int copies);
  int Copies() const { return copies_; }
  // Records taken per timer event; 0 (the default): as many as fit in the timer interval.
  void SetRecordsPerCycle(int n) { per_cycle_ = n < 0 ? 0 : n; }
  // Where the run's page folder is made (default: a private folder under $TMPDIR or /tmp).
  void SetPageFolder(std::string base) { page_base_ = std::move(base); }
  // Where the layout's image files ("DOVREN.JPG") are looked for.
  void SetImageFolder(std::string folder) { image_folder_ = std::move(folder); }
  // How page files are written (tests make the disk fill up); null: to the disk.
  void SetPageFiles(report::PageFiles* files) { page_files_ = files; }

  // ---- the run ----
  // The report: open after the base OpenReport. Properties are set on it directly; the progress
  // window stays the window of the loop.
  report::Report& Report() { return report_; }
  bool ReportOpened() const { return report_.is_open(); }
  const report::ReportLayout& Layout() const { return layout_; }
  ProcessClass* Process() const { return process_; }
  PrintPreviewClass* Preview() const { return preview_; }
  // The procedure the progress window belongs to.
  std::string procedure() const;
  // The report's texts through the translator given with AddItem.
  void TranslateReport();
  // Takes the progress window's pending events once (the cancel button among them) while a
  // report's own loop runs inside TakeRecord; false when the run was cancelled meanwhile.
  bool ProcessPendingEvents();

  // ---- pages ----
  // Finishes the report (completed) or the page in progress (otherwise) once, and puts the pages
  // into the preview's queue. A page file that could not be written is told to the user and the
  // run is no longer completed.
  report::Status CloseLastPage();
  // The queue's page files in page order.
  std::vector<std::string> PreviewQueue() const;
  // Empties the queue; its page files are removed.
  void EmptyPreviewQueue();
  // Hands the page files over: they stay on disk with whoever keeps the set.
  report::PageSet TakePages();
  // The preview at the zoom setting; true when its answer says print. Without pages the user is
  // told so and nothing is shown. The progress window closes, at 100%, before the preview opens.
  bool ShowPreview();
  // Prints the queue's pages with the process printer's settings and the run's copies.
  report::Status ReleasePages();

  // Shows the run's first failure to the user; later ones are not shown again.
  void ReportFailure(const std::string& message);

 private:
  // Ends a pass of ProcessPendingEvents at the timer event, before any override sees it, and
  // keeps a close for the loop.
  class PassEnd : public WindowComponent {
   public:
    explicit PassEnd(ReportManager& m) : m_(&m) {}
    int TakeEvent() override;

   private:
    ReportManager* m_;
  };

  void start_run();
  void take_timer();
  std::chrono::steady_clock::duration time_slice() const;

  ProcessClass* process_ = nullptr;
  PrintPreviewClass* preview_ = nullptr;
  const Bindings* vars_ = nullptr;
  report::ReportLayout layout_;
  bool have_layout_ = false;
  report::Report report_;
  report::PageSet pages_;
  std::string page_base_, image_folder_;
  report::PageFiles* page_files_ = nullptr;
  bool print_without_preview_ = false;
  int zoom_ = 0;
  int copies_ = 0;
  int per_cycle_ = 0;
  bool started_ = false, asked_ = false, closed_ = false, failure_shown_ = false;
  bool yielding_ = false;
  std::chrono::steady_clock::time_point last_pass_{};
  PassEnd pass_end_{*this};
};

}  // namespace rt
