// The standard report procedure. A report is its layout file plus a class derived from
// StandardReport that states only what differs: its key and layout, its files, its set-up, its
// driver (process view, filter and order), what it does per record, its LineFile line and its
// export columns. The frame does the rest: the per-thread text file and view, the progress
// window, the destination dialog, the rights check, the printer for "Disco", the walk, page
// delivery, the preview with "Exportacion", Alt+F11, and the way out.
//
//   class ACU610R final : public zelk::StandardReport { ... };
//   void WEL_ACU610R() { ACU610R().Run(); }
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rt/data/manager.h"
#include "rt/data/table.h"
#include "rt/data/text_file.h"
#include "rt/data/view.h"
#include "rt/registry.h"
#include "rt/report/report.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "zelk/export_queues.h"
#include "zelk/output_delivery.h"
#include "zelk/output_files.h"
#include "zelk/report_sql.h"

namespace zelk {

class ReportRunner;

// What one report keeps per thread: made on its first call on a thread, reused by its later
// calls there, destroyed when the thread ends.
struct ReportThreadItems {
  rt::data::TextFile ASC4{5000};
  std::unique_ptr<rt::data::View> view;
  std::string join_error;  // the view's joins do not fit its files: the report cannot run
};

// A file joined to every row of the view by its key (a class table, the row's payroll), matched
// on the primary's fields of the key's column names.
struct ReportJoin {
  rt::data::FileManager* file = nullptr;
  const rt::data::KeyDef* key = nullptr;
  // Kept: a row without a match comes with the joined buffer cleared; Dropped: it is left out.
  rt::data::View::Unmatched unmatched = rt::data::View::Unmatched::Kept;
};

// The process view a report walks.
struct ReportDriver {
  rt::data::FileManager* primary = nullptr;  // the thread's file the view runs over
  rt::data::RelationManager* relation = nullptr;
  const rt::data::KeyDef* sort_key = nullptr;  // none: the order text alone
  std::string step_key;                        // "CPT:CONCEPTO": progress along this key
  std::string provisional_filter = " ";
  std::vector<ReportJoin> joins;  // set on the view when it is made
};

// The view of the driver that reads only the system-variable row "Rpt:Logo", so that one
// TakeRecord runs the report's own SQL.
ReportDriver OnePassDriver();
// Its filter text (built with the SQL literal of "RPT:LOGO").
std::string one_pass_filter();

// The number of the first image control of a report layout module (0: none).
int logo_control(std::string_view module);

// The filter of the view over TNM that drives a report once per payroll-type row.
// `compact` gives " TNM:TIPO_NOM= ..." (one report writes it so), else " TNM:TIPO_NOM = ...".
std::string PayrollTypeFilter(std::string_view tipo_nom, bool compact);
inline constexpr std::string_view kPayrollTypeOrder = "TNM:TIPO_NOM";

// The driver of a report whose data loop runs once per payroll-type row of GLO:TIPO_NOM: the view
// over TNM whose filter (PayrollTypeFilter, in the report's BuildFilter) keeps that type's rows;
// no row of that type, no data loop. `keyed` sorts the view by TNM:TNMLLAVE and steps the
// progress along TNM:TIPO_NOM.
ReportDriver PayrollTypeDriver(bool keyed);
// BuildFilter of a report driven so: the filter and the order text, which stay the report's own
// (no process-wide text is written); always true.
bool PayrollTypeDriverFilter(bool compact, std::string& filter, std::string& order);

class StandardReport {
 public:
  virtual ~StandardReport();

  // The procedure body: answers (and leaves in GLOBALRESPONSE) 1 completed, 2 cancelled.
  rt::BYTE Run();

  // ---- what each report states ----
  virtual std::string_view ProcedureKey() const = 0;   // "wel:acu610r"
  virtual std::string_view ProcedureName() const = 0;  // "WEL:ACU610R"
  virtual std::string_view Module() const = 0;         // "ZELK008"

  // The statement loop the run's progress follows (a report driven by one pass, or whose view
  // gives few records): its rows are counted once it is set (RunSql with drives_progress, or
  // FollowProgress after setting it otherwise), and each row NextRow reads from it moves the
  // thermometer within the current record's share of the run.
  void FollowProgress(rt::data::File& file, std::string_view statement);
  // The file's next row (as File::next), counted when the file is the one progress follows.
  rt::data::Step NextRow(rt::data::File& file);

 protected:
  // Locals the layout names (LOC:...).
  virtual void BindLocals(rt::Bindings& vars) { (void)vars; }
  // Globals the view filter names, under the names the filter uses ("glo:desde").
  virtual void BindFilterNames(rt::Bindings& names) { (void)names; }
  // Files: the main relation opened, the others put to use; and their closing in Kill.
  virtual rt::data::Status OpenFiles() = 0;
  virtual void CloseFiles() = 0;
  // The report's own set-up after its files are open.
  virtual void SetUp() {}
  virtual ReportDriver Driver() = 0;
  // The view's filter and order texts; false keeps the provisional filter.
  virtual bool BuildFilter(std::string& filter, std::string& order) {
    (void)filter, (void)order;
    return false;
  }
  // Report properties of the report's own (new page after a footer, ...).
  virtual void ReportProperties(rt::report::Report& report) { (void)report; }
  // 2 leaves the record out.
  virtual int ValidateRecord() { return 0; }
  virtual void TakeRecord() = 0;
  // The page header's logo image control: the first image of the report's layout unless the
  // report names another.
  virtual int LogoControl() const { return logo_control(Module()); }
  // A report with export fills its columns and title here; without, the preview has no
  // "Exportacion".
  virtual bool HasExport() const { return false; }
  virtual void FillExportColumns() {}
  // The per-control rules of the user's group reach the progress window's "Cancel" button.
  virtual bool CancelButtonRights() const { return false; }
  // The LineFile is "Archivo"'s only, as in every report.
  virtual bool HasLineFile() const { return true; }
  // A report whose LineFile opens with a heading line writes it here, right after the file was
  // recreated empty (Line() + AddLine()).
  virtual void LineFileHeading() {}
  // The character after every LineFile field.
  virtual char LineSeparator() const { return ','; }

  // A run for a host without a screen (a web host's call): the frame takes its opening steps up
  // to the rights check and the files, then the report does its whole work in HeadlessRun, inside
  // the opening; no destination dialog, progress window, pages or preview. HeadlessRun gets
  // whether the user's right to the report was granted (refused: the files are not opened) and
  // answers the run's response: 1 when everything asked for was delivered, else 2.
  virtual bool Headless() const { return false; }
  virtual rt::BYTE HeadlessRun(bool right_granted) {
    (void)right_granted;
    return rt::RequestCancelled;
  }

  // The detail band whose height the page list's first line gives; empty: the first detail band.
  virtual std::string_view PageListDetail() const { return {}; }

  // ---- what the frame gives a report during the run ----
  rt::report::Report& report();
  // Prints a detail; a page that cannot be written stops the walk (the user is told once).
  bool Print(std::string_view detail);
  // The progress window's text line, refreshed.
  void ShowProgress(std::string_view text);
  // The progress bar at `percent` (0 to 100) and the percentage line's text, for a report that
  // walks its own statements.
  void ShowPercent(int percent, std::string_view text);
  // Keeps the progress window alive in a long loop: every `threshold` rows its pending events
  // are taken once. False when the user cancelled meanwhile.
  bool ProgressYield(int threshold = 200);
  // The statement set on the file; a refusal is the stop box (going on: false, no rows).
  bool RunSql(rt::data::File& file, std::string_view statement, const SqlOptions& opt = {});
  // The statements the report's loop will set on `file` (RunSql) for the driver's next records
  // (a few), started while this one prints: `statement` is called with each of those records in
  // the driver's files' buffers, which hold the current one again afterwards. Nothing when no
  // record follows or the database cannot; the rows and errors RunSql gives stay the same either
  // way.
  void SqlAhead(rt::data::File& file, const std::function<std::string()>& statement);
  // The same for a loop over the rows of a statement set on `rows` (the driver read by NextRow):
  // `statement` is called with each of its next rows in the buffer.
  void SqlAhead(rt::data::File& rows, rt::data::File& file, const std::function<std::string()>& statement);
  rt::data::TextFile& ASC4();
  // The record of ASC4 cleared and a builder over it, for the report's LineFile line;
  // AddLine then writes it when the destination is "Archivo".
  LineBuilder Line();
  void AddLine();
  bool WritesLineFile() const;
  ExportQueues& Export() { return export_; }
  OutputFaults& Faults() { return faults_; }
  rt::BYTE RightsSum() const { return rights_sum_; }
  // The run was cancelled, or a page could not be written.
  bool Stopped() const;

 private:
  friend class ReportRunner;
  friend class RecordProcessor;
  friend class PageViewer;

  ReportRunner* runner_ = nullptr;
  ReportThreadItems* items_ = nullptr;
  ExportQueues export_;
  OutputFaults faults_;
  rt::BYTE rights_sum_ = 0;
  long yield_count_ = 0;
  void FollowRows(rt::data::File& file, long rows);
  rt::data::File* progress_file_ = nullptr;
  long progress_rows_ = 0, progress_done_ = 0;
};

// The page geometry line of a report's layout module ("#REPORT,AT(...)...").
std::string geometry_line(std::string_view module);

// A report's files: each relation opened with its related files, then each file put to use; the
// first failure is the answer.
rt::data::Status OpenReportFiles(std::initializer_list<rt::data::RelationManager*> related,
                                 std::initializer_list<rt::data::FileManager*> used);

}  // namespace zelk
