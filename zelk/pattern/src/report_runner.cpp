/*
 * Carries one report call from its opening to its close. Init takes the device, rights, files,
 * view and filter in a fixed order; Processor then passes records to the report, Viewer adds the
 * export command to the preview, and AskPreview delivers the pages. The runner switches the
 * printer and opens the line file for this run alone, and a flag for each tells Kill, AskPreview
 * and the destructor what is still to be undone. A report without a screen leaves this path early
 * and does its work inside HeadlessInit.
 */
#include "report_runner.h"

#include <filesystem>
#include <system_error>

#include "kep55/kep55.h"
#include "rt/date.h"
#include "rt/progress.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "zelk/control_rights.h"
#include "zelk/library.h"
#include "zelk/procedures.h"

namespace zelk {

namespace {
// Statement and filter texts fit buffers of 10040 characters with the terminator.
constexpr std::size_t kMaxFilterChars = 10039;
}  // namespace

// ---- RecordProcessor ----

int RecordProcessor::ValidateRecord() {
  // The report's own test comes first, so a record it filters never reaches the base class's
  // validation.
  if (report_.ValidateRecord() == kRecordFiltered) return kRecordFiltered;
  return ProcessClass::ValidateRecord();
}

int RecordProcessor::TakeRecord() {
  // The base class takes the record before the report does, and its level alone is returned: the
  // report's TakeRecord cannot end the run through this result.
  const int level = ProcessClass::TakeRecord();
  report_.TakeRecord();
  return level;
}

// ---- PageViewer ----

void PageViewer::Open() {
  PrintPreviewClass::Open();
  if (!report_.HasExport()) return;
  CreateItem(kExportCommand);
  SetItemAttribute(kExportCommand, HighestControl() + 300);
  SetItemText(kExportCommand, kExportCommandText);
  ShowItem(kExportCommand);
}

int PageViewer::TakeEvent() {
  // The base class handles the event first, but its level is not passed on: this method answers
  // GoOn in every case.
  PrintPreviewClass::TakeEvent();
  if (report_.HasExport() && event().type == rt::ui::EventType::Accepted &&
      event().control == kExportCommand) {
    // Filled again at each click and before the exporter runs, because the exporter is given only
    // the procedure key.
    report_.FillExportColumns();
    report_.Export().run_exporter(report_.ProcedureKey());
    ++exports_;
  }
  return rt::Level::GoOn;
}

// ---- ReportRunner ----

ReportRunner::ReportRunner(rt::ui::Window& progress_window, StandardReport& report, rt::BYTE& progress,
                           rt::Bindings& vars)
    : rt::ReportManager(progress_window),
      Processor(report),
      Viewer(report),
      report_(report),
      progress_(progress),
      vars_(vars) {}

// Init can return Fatal after the printer was switched, so the printer is put back here as well as
// in Kill.
ReportRunner::~ReportRunner() {
  // A run stopped on its way (a runtime stop) keeps what it wrote only as incomplete.
  if (line_file_open_) finish_output(report_.ASC4(), false, report_.Faults());
  restore_printer();
}

// The printer switched for "Disco" is this run's own, on its thread: another report printing
// meanwhile (a preview left open in another window) prints where the user's printer is, and the
// switch ends on every way out of the report.
void ReportRunner::restore_printer() {
  // The flag makes a second call harmless: Kill and the destructor may both come here, and only
  // the first one after a switch acts.
  if (!printer_switched_) return;
  printer_switched_ = false;
  rt::report::Printer& p = rt::report::Printer::global();
  // A report called from within another run gives the caller its settings back; with no outer run,
  // the run is simply ended.
  if (printer_before_run_)
    p.begin_run(*printer_before_run_);
  else
    p.end_run();
}

// Every early return here answers something other than GoOn and relies on the destructor for the
// printer. The order matters: the device before the rights, the files before SetUp, and the view
// before the real filter.
int ReportRunner::Init() {
  const std::string key(report_.ProcedureKey());
  if (rt::ErrorClass* e = CurrentErrors()) e->SetProcedureName(key);                  // 1
  // Kept now because the device step may change the global request and step 10 clears it.
  RequestAtStart = rt::GLOBALREQUEST.get();                                           // 2
  if (int level = rt::ReportManager::Init(); level != rt::Level::GoOn) return level;  // 3
  VCRRequest = &rt::VCRREQUEST;                                                       // 4
  Errors = CurrentErrors();
  report_.BindFilterNames(filter_names_);  // 5
  // Branches off before the device step, so a run without a screen neither asks for a printer nor
  // switches one.
  if (report_.Headless()) return HeadlessInit(key);
  kep55::KEP_PROCESO = key;  // 6
  vord55::GLO_FECHA = rt::today();
  vord55::GLO_HORA = rt::clock_now();

  kep55::O_GETDEV();  // 7
  // The device step can refuse in two ways: a cancelled request, or a process key left blank.
  if (rt::GLOBALREQUEST.get() == rt::RequestCancelled || kep55::KEP_PROCESO.get().clip().empty())
    return rt::Level::Fatal;

  if (current_output_target() == OutputTarget::Disco) {  // 8
    rt::report::Printer& p = rt::report::Printer::global();
    // A copy of the current settings is changed, not the settings themselves, so the copy kept on
    // the next line for an outer run still names that run's device and file.
    rt::report::PrintSettings run = p.settings();
    if (p.in_run()) printer_before_run_ = run;  // a report called from a report's run
    kep55::KEP_SAVPRINTER = p.device();
    printer_switched_ = true;
    run.device = kep55::KEP_GENPRINT.get().str();
    run.to_file = true;
    run.file = disk_print_file_name();
    p.begin_run(std::move(run));
  }
  SetCopies(kep55::KEP_NCOPIAS.get());  // 9
  rt::GLOBALREQUEST = 0;                // 10
  rt::GLOBALRESPONSE = 0;
  AddItem(ModuleTranslator());  // 11

  // Written again because the device step reports through this same global, and the rights check
  // must get this report's key.
  kep55::KEP_PROCESO = key;  // 12
  if (kep55::O_VERIFI(kep55::KEP_USUARIO.get().view(), kep55::KEP_APLICACION.get().view(), key) == 0)
    return rt::Level::Fatal;
  // Zero means that none of the four rights was granted, and Run then turns the request into
  // view-only. Rights of 1, 0, 1 and 0 give 2, which leaves the request as it is.
  report_.rights_sum_ = static_cast<rt::BYTE>(kep55::KEP_A_ADI.get() + kep55::KEP_A_MOD.get() +
                                              kep55::KEP_A_BOR.get() + kep55::KEP_A_VERONLY.get());

  // Some files may already be open when a later one fails, so they are closed here. FilesOpened is
  // set only after full success, which is what Kill goes by.
  if (rt::data::Status st = report_.OpenFiles(); !st) {  // 13
    report_.CloseFiles();
    return rt::Level::Fatal;  // the data library has told CurrentErrors
  }
  FilesOpened = 1;
  // Comes after the files are open because a report may read them here, as AccumulatedReport does
  // for its period dates.
  report_.SetUp();  // 14

  Open();                                // 15
  window()->alert(rt::ui::Key::AltF12);  // 16
  if (report_.CancelButtonRights())
    ApplyControlRights(*window(), report_.ProcedureKey(), {std::string(kProgressCancelName)}, Request);
  window()->alert(rt::ui::Key::AltF11);

  // line_file_open_ stays false when the file cannot be created; then no heading is written and
  // nothing is finished later.
  if (report_.WritesLineFile()) {  // 17
    line_file_open_ = recreate_empty(report_.ASC4(), line_file_name(), report_.Faults());
    // A line a row: written in large pieces, since no one reads the file before the run ends.
    if (line_file_open_) report_.ASC4().gather_lines();
    if (line_file_open_) report_.LineFileHeading();
  }
  SetTimer(10);  // 18

  const ReportDriver d = report_.Driver();
  has_stepper_ = !d.step_key.empty();
  if (has_stepper_) Stepper.Init(5, 3);          // 19
  rt::data::View& view = *report_.items_->view;  // 20
  // The thread's view keeps nothing of an earlier run's order.
  view.set_sort_key(nullptr);
  view.set_order({});
  Processor.Init(view, d.relation, rt::kProgressPctText, &progress_, has_stepper_ ? &Stepper : nullptr,
                 d.step_key);
  Processor.SetBindings(&filter_names_);
  if (d.sort_key) Processor.AddSortOrder(*d.sort_key);
  // Stands in until the manager is initialised; the filter built at step 27 replaces it. If
  // BuildFilter returns false, this one stays and the run still goes on.
  Processor.SetFilter(d.provisional_filter);
  AddItem(rt::kProgressCancel, rt::RequestCancelled);  // 21

  if (int level = rt::ReportManager::Init(Processor, report_.Module(), vars_, &Viewer);  // 22
      level != rt::Level::GoOn)
    return level;
  window()->set_text(rt::kProgressUserString, "");  // 23
  Processor.SetQuickScan(1, 1);                     // 24
  SetPrintWithoutPreview(false);                    // 25
  Viewer.SetINIManager(CurrentIni());               // 26
  Viewer.SetAllowUserZoom(true);
  Viewer.AddItem(ModuleTranslator());
  Viewer.SetMaximize(true);
  SetAlerts();

  if (report_.BuildFilter(filter_, order_)) {  // 27
    filter_ = rt::clip(filter_);
    order_ = rt::clip(order_);
    // Measured after clipping, so trailing blanks do not count: a text of 10039 characters passes
    // and one of 10040 stops the report.
    if (filter_.size() > kMaxFilterChars || order_.size() > kMaxFilterChars) {
      ReportFailure("El filtro del informe pasa de 10039 caracteres; el informe no se ejecuta.");
      return rt::Level::Fatal;
    }
    Processor.SetFilter(filter_);
    // An empty order leaves the sort key given to Processor above in force.
    if (!order_.empty()) Processor.SetOrder(order_);
  }
  return rt::Level::GoOn;  // 28
}

// The opening of a run without a screen: the requests cleared, the translator, the rights check,
// the files, then the report's whole work; the opening always ends here, so nothing is shown.
int ReportRunner::HeadlessInit(const std::string& key) {
  rt::GLOBALREQUEST = 0;
  rt::GLOBALRESPONSE = 0;
  AddItem(ModuleTranslator());
  kep55::KEP_PROCESO = key;
  const bool granted =
      kep55::O_VERIFI(kep55::KEP_USUARIO.get().view(), kep55::KEP_APLICACION.get().view(), key) != 0;
  // Cancelled is the answer unless the report's own work gives another, so files that do not open
  // end as a cancelled call.
  rt::BYTE response = rt::RequestCancelled;
  if (!granted) {
    // The report is still called without rights, with false, so that it can give its own answer to
    // the refusal.
    response = report_.HeadlessRun(false);
  } else {
    report_.rights_sum_ = static_cast<rt::BYTE>(kep55::KEP_A_ADI.get() + kep55::KEP_A_MOD.get() +
                                                kep55::KEP_A_BOR.get() + kep55::KEP_A_VERONLY.get());
    if (rt::data::Status st = report_.OpenFiles(); !st) {
      report_.CloseFiles();
    } else {
      FilesOpened = 1;
      response = report_.HeadlessRun(true);
    }
  }
  // The outcome travels in the response alone, since the level returned below is Fatal even after
  // a successful run.
  SetResponse(response);
  return rt::Level::Fatal;
}

int ReportRunner::OpenReport() {
  if (int level = rt::ReportManager::OpenReport(); level != rt::Level::GoOn) return level;
  rt::report::Report& rpt = Report();
  // Must be set before pages are made; AskPreview later hands the same images_ahead_ to
  // DeliverPages.
  rpt.copy_stored_pages(images_ahead_.start());
  const std::string logo = rt::cut(kep55::KEP_LOGO.get().clip(), 254);
  std::error_code ec;
  // A blank name or a missing file quietly keeps the report's own logo; only an existing file that
  // cannot be set brings the message. The error code form keeps a bad path from throwing.
  if (!logo.empty() && std::filesystem::is_regular_file(logo, ec) && !rpt.set_image(report_.LogoControl(), logo))
    Message(rt::ui::MessageBox{"El logo " + logo + " no se puede mostrar en el informe; se imprime el logo de siempre.",
                               "Logo", rt::ui::Icon::Exclamation, rt::ui::ButtonOk, rt::ui::ButtonOk});
  report_.ReportProperties(rpt);
  TranslateReport();
  if (kep55::KEP_SLCFONT.get()) {
    rpt.set_user_font(kep55::KEP_TYPEFACE.get().str(), kep55::KEP_FONTSIZE.get(), kep55::KEP_FONTCOLOR.get(),
                      kep55::KEP_FONTSTYLE.get());
  }
  // Applied after ReportProperties, and only ever towards landscape: with the option off, the
  // report's own orientation stays.
  if (kep55::KEP_LANDSCAPE.get()) rpt.set_landscape(true);
  return rt::Level::GoOn;
}

rt::BYTE ReportRunner::Run(rt::USHORT number, rt::BYTE request) {
  return rt::ReportManager::Run(number, report_.RightsSum() == 0 ? rt::RequestViewOnly : request);
}

int ReportRunner::TakeWindowEvent() {
  const int level = rt::ReportManager::TakeWindowEvent();
  // The base class has already seen the key. A report with no document key answers Notify in place
  // of the base class's level.
  if (event().type == rt::ui::EventType::AlertKey && event().key == rt::ui::Key::AltF11) {
    const std::string doc = rt::clip(document_key(report_.ProcedureKey()));
    if (doc.empty()) return rt::Level::Notify;
    kep55::O_TRAERTF(doc, kep55::KEP_APLICACION.get().view(), "ZELK", report_.ProcedureKey());
  }
  return level;
}

void ReportRunner::copy_page_names() {
  // The free call empties the whole list, while the clear in the loop only blanks the buffer
  // before the next name is added.
  MYPREVIEWFILENAME.free();
  for (const std::string& f : PreviewQueue()) {
    MYPREVIEWFILENAME.clear();
    MYPREVIEWFILENAME.buffer.NAME = rt::clip(f);
    MYPREVIEWFILENAME.add();
  }
}

void ReportRunner::AskPreview() {
  // Taken before CloseLastPage, while the report can still be open; a report that is not open
  // gives an empty text.
  const std::string geometry =
      Report().is_open() ? Report().geometry_line(report_.PageListDetail()) : std::string();
  if (Preview() && Response == rt::RequestCompleted) {
    CloseLastPage();
    copy_page_names();
    DeliverPages(MYPREVIEWFILENAME, report_.ASC4(), geometry, report_.Faults(), &images_ahead_);
    // PrintWithoutPreview is tested first, so the preview is skipped when it is set; otherwise
    // pages are released only if ShowPreview returns true.
    if (PrintWithoutPreview() || ShowPreview()) record_print(ReleasePages());
    EmptyPreviewQueue();
  } else {
    // Kept as the users know it: the pages made before "Cancel" are still numbered, copied and
    // mailed.
    CloseLastPage();
    copy_page_names();
    DeliverPages(MYPREVIEWFILENAME, report_.ASC4(), geometry, report_.Faults(), &images_ahead_);
    rt::ReportManager::AskPreview();
  }
  if (line_file_open_) {
    // Whole only when every record was walked and every page made.
    line_file_open_ = false;
    finish_output(report_.ASC4(), Response == rt::RequestCompleted, report_.Faults());
  }
}

// What became of the pages sent to the printer, or of the file printed into for "Disco".
void ReportRunner::record_print(const rt::report::Status& printed) {
  if (PreviewQueue().empty()) return;  // nothing was sent
  // Still the run's own settings, since the printer is put back only later, in Kill or the
  // destructor.
  const rt::report::PrintSettings s = rt::report::Printer::global().settings();
  if (!printed)
    kep55::record_output(kep55::OutputState::NotPrinted, s.to_file ? s.file : s.device, printed.message);
  else if (s.to_file)
    kep55::record_written_file(s.file);
}

int ReportRunner::Kill() {
  // When the base class answers anything but GoOn, nothing below runs, and the printer is left to
  // the destructor.
  if (int level = rt::ReportManager::Kill(); level != rt::Level::GoOn) return level;
  if (FilesOpened) {
    report_.CloseFiles();
    FilesOpened = 0;
  }
  if (has_stepper_) Stepper.Kill();
  restore_printer();
  if (rt::ErrorClass* e = CurrentErrors()) e->SetProcedureName();
  return rt::Level::GoOn;
}

}  // namespace zelk
