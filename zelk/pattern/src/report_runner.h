// The class-library objects of one report call: the report manager over the progress window, the
// process over the report's view, and the preview with "Exportacion".
#pragma once

#include <optional>

#include "rt/print_preview.h"
#include "rt/process.h"
#include "rt/report/printer.h"
#include "rt/report_manager.h"
#include "rt/step_string.h"
#include "zelk/report_frame.h"

namespace zelk {

class RecordProcessor : public rt::ProcessClass {
 public:
  explicit RecordProcessor(StandardReport& report) : report_(report) {}
  int ValidateRecord() override;
  int TakeRecord() override;

 private:
  StandardReport& report_;
};

class PageViewer : public rt::PrintPreviewClass {
 public:
  explicit PageViewer(StandardReport& report) : report_(report) {}
  void Open() override;
  int TakeEvent() override;
  int exports() const { return exports_; }

 private:
  StandardReport& report_;
  int exports_ = 0;
};

class ReportRunner : public rt::ReportManager {
 public:
  ReportRunner(rt::ui::Window& progress_window, StandardReport& report, rt::BYTE& progress,
               rt::Bindings& vars);
  ~ReportRunner() override;

  int Init() override;
  int Kill() override;
  rt::BYTE Run(rt::USHORT number, rt::BYTE request) override;
  using rt::ReportManager::Run;
  int TakeWindowEvent() override;
  void AskPreview() override;
  int OpenReport() override;

  RecordProcessor Processor;
  rt::StepStringClass Stepper;
  PageViewer Viewer;
  PreviewFileNames MYPREVIEWFILENAME;
  rt::BYTE RequestAtStart = 0;

 private:
  int HeadlessInit(const std::string& key);
  void copy_page_names();
  void restore_printer();
  void record_print(const rt::report::Status& printed);

  StandardReport& report_;
  rt::BYTE& progress_;
  rt::Bindings& vars_;
  rt::Bindings filter_names_;
  std::string filter_, order_;
  bool has_stepper_ = false;
  bool printer_switched_ = false;
  bool line_file_open_ = false;  // the LineFile is being written
  ImagesAhead images_ahead_;     // the page images written while the report runs
  std::optional<rt::report::PrintSettings> printer_before_run_;  // the calling run's own
};

}  // namespace zelk
