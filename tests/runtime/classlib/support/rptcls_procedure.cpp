// The test report procedure: a runner, a record processor and a page viewer that differ from the
// class library's only where a report of the module does.
#include <gtest/gtest.h>

#include <filesystem>

#include "rptcls_fixture.h"
#include "rt/progress.h"
#include "rt/thread.h"

namespace rptcls {

namespace {

class Runner;

// Reaches the runner and the result through pointers that Runner's constructor sets; they must be
// set before the first record is taken.
class Processor : public rt::ProcessClass {
 public:
  Runner* runner = nullptr;
  RunResult* result = nullptr;
  const RunOptions* options = nullptr;
  rt::BYTE* progress = nullptr;

  // Drops records with a negative value: of the standard rows only 0020, at -99, is filtered,
  // while a value of 0 would pass.
  int ValidateRecord() override { return CON().VALOR < 0 ? kRecordFiltered : kRecordOK; }
  int TakeRecord() override;
};

class Viewer : public rt::PrintPreviewClass {
 public:
  RunResult* result = nullptr;
  bool export_command = true;

  void Open() override {
    // The base opens first, because the command is then added to the viewer's own controls and its
    // attribute is counted from the highest of them.
    PrintPreviewClass::Open();
    if (!export_command) return;
    CreateItem(kExportCommand);
    SetItemAttribute(kExportCommand, HighestControl() + 300);
    SetItemText(kExportCommand, "Exportacion");
    ShowItem(kExportCommand);
    // Read back from the item rather than computed again, so a test sees what the viewer really
    // stored.
    result->export_attribute = Item(kExportCommand)->attribute;
    result->commands = commands();
  }
  int TakeEvent() override {
    // The base handles the event, but its answer is dropped: this viewer answers GoOn to whatever
    // comes.
    PrintPreviewClass::TakeEvent();
    if (event().type == rt::ui::EventType::Accepted && event().control == kExportCommand) ++result->exports;
    return rt::Level::GoOn;
  }
};

class Runner : public rt::ReportManager {
 public:
  // The processor and the viewer are members, and the processor keeps a pointer to this runner, so
  // a Runner must stay where it was made. The options, result, bindings and progress byte are held
  // by reference and must outlive it.
  Runner(rt::ui::Window& w, const RunOptions& o, RunResult& r, rt::Bindings& vars, rt::BYTE& progress)
      : ReportManager(w), o_(o), r_(r), vars_(vars), progress_(progress), view_(Access_CON()) {
    processor_.runner = this;
    processor_.result = &r;
    processor_.options = &o;
    processor_.progress = &progress;
    viewer_.result = &r;
    viewer_.export_command = o.export_command;
  }

  int Init() override {
    if (int level = ReportManager::Init(); level != rt::Level::GoOn) return level;
    // Zero means the option was not given, and the number of copies is then left alone.
    if (o_.copies > 0) SetCopies(o_.copies);
    Open();
    SetTimer(o_.timer);
    // The stepper is set up before its address goes to the processor. Without it the processor
    // gets a null stepper and an empty field name.
    if (o_.stepper) stepper_.Init(5, 3);
    processor_.Init(view_, nullptr, rt::kProgressPctText, &progress_, o_.stepper ? &stepper_ : nullptr,
                    o_.stepper ? "CON:CODIGO" : "");
    processor_.AddSortOrder(CON_CONLLAVE2());
    processor_.SetFilter(" ");
    AddItem(rt::kProgressCancel, rt::RequestCancelled);
    // This second Init joins the processor, the layout module and the bindings to the manager. A
    // null viewer is how a test asks for a report without preview.
    if (int level = ReportManager::Init(processor_, kModule, vars_, o_.viewer ? &viewer_ : nullptr);
        level != rt::Level::GoOn)
      return level;
    window()->set_text(rt::kProgressUserString, "");
    processor_.SetQuickScan(1, 1);
    SetPrintWithoutPreview(o_.print_without_preview);
    SetZoom(o_.zoom);
    SetRecordsPerCycle(o_.per_cycle);
    SetPageFiles(o_.page_files);
    viewer_.SetINIManager(o_.ini);
    viewer_.SetAllowUserZoom();
    viewer_.SetMaximize();
    SetAlerts();
    // Replaces the blank filter set earlier, so the option's filter and order are the ones in
    // force when Init ends.
    processor_.SetFilter(o_.filter);
    processor_.SetOrder(o_.order);
    return rt::Level::GoOn;
  }

  // The module's form: the names are taken and the pages delivered in both branches.
  void AskPreview() override {
    // The last page is closed before the queue is copied, and the texts are read at once, while
    // the page files are still there.
    CloseLastPage();
    r_.queue = PreviewQueue();
    for (auto& f : r_.queue) r_.delivered.push_back(page_texts(f));
    if (Response == rt::RequestCompleted && Preview()) {
      // Printing without preview skips the viewer altogether, since ShowPreview is not called
      // then. Otherwise the pages are released only if ShowPreview answers true.
      if (PrintWithoutPreview() || ShowPreview()) ReleasePages();
      r_.shown = viewer_.shown();
      // The pages are taken before the queue is emptied, so that a report which keeps them still
      // finds them there.
      if (o_.take_pages) r_.taken = std::make_shared<rt::report::PageSet>(TakePages());
      EmptyPreviewQueue();
    } else {
      ReportManager::AskPreview();
    }
    r_.queue_empty_after = PreviewQueue().empty();
  }

  // The base first, then the report's own answer: the passes of ProcessPendingEvents must end at
  // the timer whatever a report answers.
  int TakeWindowEvent() override {
    int level = ReportManager::TakeWindowEvent();
    // An alert key answers Notify whatever the base said; for other events a Fatal from the base
    // is turned into GoOn.
    if (event().type == rt::ui::EventType::AlertKey) return rt::Level::Notify;
    return level == rt::Level::Fatal ? rt::Level::GoOn : level;
  }

  int Kill() override {
    // The stepper is ended only when the base's Kill went through, with the same condition that
    // guarded its Init.
    if (int level = ReportManager::Kill(); level != rt::Level::GoOn) return level;
    if (o_.stepper) stepper_.Kill();
    return rt::Level::GoOn;
  }

  const RunOptions& o_;
  RunResult& r_;
  rt::Bindings& vars_;
  rt::BYTE& progress_;
  rt::data::View view_;
  Processor processor_;
  Viewer viewer_;
  rt::StepStringClass stepper_;
};

int Processor::TakeRecord() {
  int level = ProcessClass::TakeRecord();
  // The byte is noted after the base has taken the record, giving one entry per call.
  result->progress.push_back(*progress);
  // Stops at the first refusal, so a record adds at most one to `inner_stopped`. The detail band
  // is printed even then.
  for (int i = 0; i < options->inner_loop; ++i)
    if (!runner->ProcessPendingEvents()) {
      ++result->inner_stopped;
      break;
    }
  runner->Report().print("?DETAIL1");
  return level;
}

}  // namespace

RunResult run_report(const RunOptions& options) {
  RunResult result;
  rt::BYTE progress = 0;
  rt::Bindings vars;
  // The names are bound to the calling thread's buffer, the same one behind the file that the
  // runner's view reads, so the layout's fields follow the current record.
  CON_Record& rec = CON();
  vars.bind_value("CON:CODIGO", rec.CODIGO);
  vars.bind_value("CON:NOMBRE", rec.NOMBRE);
  vars.bind_value("CON:GRUPO", rec.GRUPO);
  vars.bind_value("CON:VALOR", rec.VALOR);
  auto made = rt::make_progress_window(kModule, progress, vars, kProcedure);
  // The caller gets a result with its default values, and the recorded failure says what was wrong
  // with the window.
  if (!made) {
    ADD_FAILURE() << made.error;
    return result;
  }
  {
    // The inner block ends the runner before the final progress is read and before the window,
    // bindings and byte it refers to go away.
    Runner runner(*made.window, options, result, vars, progress);
    result.response = runner.Run();
    result.records_taken = static_cast<int>(runner.Process()->RecordsTaken());
    result.final_pct_text = made.window->text(rt::kProgressPctText);
  }
  result.final_progress = progress;
  return result;
}

}  // namespace rptcls
