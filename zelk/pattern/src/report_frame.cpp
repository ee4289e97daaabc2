/*
 * Carries a report through one run on the calling thread. Run makes the report's text file and
 * joined view once per thread, builds the progress window, clears the state of the last run and
 * hands control to a ReportRunner. The helpers for printing, progress, SQL and the line file reach
 * that runner through runner_, which is set only while Run is active. Stopped gathers the reasons
 * to end early, and Print and ProgressYield pass its answer on to the report's loops. The free
 * functions supply common drivers, filters and facts read from a report's layout.
 */
#include "zelk/report_frame.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "pasko/pasko.h"
#include "rt/data/connection.h"
#include "report_runner.h"
#include "rt/progress.h"
#include "rt/stop.h"
#include "rt/thread.h"
#include "rt/ui/display.h"
#include "rt/ui/layout.h"
#include "vord55/vord55.h"

namespace zelk {

namespace {

// One once-guard per report (its state is per thread) and, per thread, the items of every report
// that ran there.
rt::ThreadOnceGuard& once_guard(std::string_view procedure) {
  // The mutex covers the map alone. The returned reference stays good after the unlock because
  // each guard has its own heap object and no entry is ever erased.
  static std::mutex m;
  static std::map<std::string, std::unique_ptr<rt::ThreadOnceGuard>, std::less<>> guards;
  std::lock_guard lock(m);
  auto it = guards.find(procedure);
  if (it == guards.end())
    it = guards.emplace(std::string(procedure), std::make_unique<rt::ThreadOnceGuard>()).first;
  return *it->second;
}

using ItemsMap = std::map<std::string, std::shared_ptr<ReportThreadItems>, std::less<>>;
rt::ThreadLocal<std::shared_ptr<ItemsMap>> thread_items_map;

}  // namespace

ReportDriver OnePassDriver() {
  ReportDriver d;
  d.primary = &vord55::Access_VSV;
  d.relation = &vord55::Relate_VSV;
  d.provisional_filter = " ";
  return d;
}

// Both sides are upper-cased, so the row is found however the case of its IDVARIABLE was stored.
std::string one_pass_filter() {
  return "UPPER(VSV:IDVARIABLE) = " + pasko::FNSQLFMT(rt::upper("Rpt:Logo"));
}

// The two forms differ only in the blank before the equals sign; the condition is the same.
std::string PayrollTypeFilter(std::string_view tipo_nom, bool compact) {
  return std::string(compact ? " TNM:TIPO_NOM= " : " TNM:TIPO_NOM = ") + pasko::FNSQLFMT(tipo_nom);
}

ReportDriver PayrollTypeDriver(bool keyed) {
  ReportDriver d;
  d.primary = &vord55::Access_TNM;
  d.relation = &vord55::Relate_TNM;
  // The step key goes with the sort key: without `keyed` both keep their defaults.
  if (keyed) {
    d.sort_key = &vord55::TNM_TNMLLAVE;
    d.step_key = "TNM:TIPO_NOM";
  }
  return d;
}

bool PayrollTypeDriverFilter(bool compact, std::string& filter, std::string& order) {
  filter = PayrollTypeFilter(vord55::GLO_TIPO_NOM.get().view(), compact);
  order = kPayrollTypeOrder;
  return true;
}

// Empty when the module has no report structure or its layout does not parse; the caller is not
// told which.
std::string geometry_line(std::string_view module) {
  const nlohmann::json* j = rt::ui::find_structure(module, rt::ui::kReportStructure);
  if (!j) return {};
  rt::report::ReportLayout layout;
  if (!rt::report::parse_report(j->dump(), layout)) return {};
  return rt::report::geometry_line(layout);
}

// The related files are opened before the used ones, and the first failure ends the work. Files
// opened before it are left open, so closing them falls to the caller.
rt::data::Status OpenReportFiles(std::initializer_list<rt::data::RelationManager*> related,
                                 std::initializer_list<rt::data::FileManager*> used) {
  for (rt::data::RelationManager* r : related) {
    r->SetOpenRelated();
    if (rt::data::Status st = r->Open(); !st) return st;
  }
  for (rt::data::FileManager* f : used)
    if (rt::data::Status st = f->UseFile(); !st) return st;
  return {};
}

// Controls are numbered from 1 straight through all the bands, not afresh in each: after a band of
// two texts, an image that opens the next band is 3. 0 means there is no image or no readable
// layout.
int logo_control(std::string_view module) {
  const nlohmann::json* j = rt::ui::find_structure(module, rt::ui::kReportStructure);
  rt::report::ReportLayout layout;
  if (!j || !rt::report::parse_report(j->dump(), layout)) return 0;
  int n = 0;
  for (const rt::report::Band& band : layout.bands)
    for (const rt::report::Control& c : band.controls) {
      ++n;
      if (c.kind == rt::report::ControlKind::Image) return n;
    }
  return 0;
}

StandardReport::~StandardReport() = default;

rt::BYTE StandardReport::Run() {
  // Per-thread set-up: the report's text file and process view, made once on each thread.
  rt::ThreadOnceGuard& guard = once_guard(ProcedureName());
  std::shared_ptr<ItemsMap>& map = thread_items_map.get();
  if (!map) map = std::make_shared<ItemsMap>();
  // A false begin() means this thread has not set the report up yet. A failed join is kept in the
  // items rather than returned, since the set-up is not repeated: every later run on the thread
  // must find the error and refuse. If several joins fail, the last message stays.
  if (!guard.begin()) {
    auto items = std::make_shared<ReportThreadItems>();
    const ReportDriver d = Driver();
    if (d.primary) {
      items->view = std::make_unique<rt::data::View>(*d.primary);
      for (const ReportJoin& j : d.joins)
        if (rt::data::Status st = items->view->join(*j.file, *j.key, {}, j.unmatched); !st)
          items->join_error = st.message();
    }
    (*map)[std::string(ProcedureName())] = std::move(items);
    guard.end();
  }
  // The map keeps ownership; the entry is replaced only in the set-up above, so the pointer holds
  // for the whole run.
  items_ = (*map)[std::string(ProcedureName())].get();
  if (!items_->join_error.empty()) {
    rt::ui::message(items_->join_error, std::string(ProcedureName()), rt::ui::Icon::Hand);
    rt::GLOBALRESPONSE = rt::RequestCancelled;
    return rt::RequestCancelled;
  }

  rt::BYTE progress = 0;
  rt::Bindings vars;
  BindLocals(vars);
  rt::ui::Window::Made made =
      rt::make_progress_window(Module(), progress, vars, std::string(ProcedureName()));
  if (!made) {
    rt::ui::message(made.error, std::string(ProcedureName()), rt::ui::Icon::Hand);
    rt::GLOBALRESPONSE = rt::RequestCancelled;
    return rt::RequestCancelled;
  }
  // The same object may run again: fresh faults let the first failure of this run show its
  // message, and no export rows or row counts carry over.
  faults_ = OutputFaults(std::string(ProcedureKey()));
  export_ = ExportQueues{};
  yield_count_ = 0;
  progress_file_ = nullptr;
  progress_rows_ = progress_done_ = 0;

  // Declared before the runner and so destroyed after it: runner_ still points to a live object
  // while the runner is torn down, and is cleared on an exception too.
  struct Reset {
    StandardReport& r;
    ~Reset() { r.runner_ = nullptr; }
  } reset{*this};
  ReportRunner runner(*made.window, *this, progress, vars);
  runner_ = &runner;
  const rt::BYTE response = runner.Run();
  rt::GLOBALRESPONSE = response;
  return response;
}

rt::report::Report& StandardReport::report() {
  return runner_->Report();
}

bool StandardReport::Print(std::string_view detail) {
  // Stopped is asked first because it also covers a null runner_, which the next line would
  // dereference.
  if (Stopped()) return false;
  rt::report::Status st = runner_->Report().print(detail);
  if (st) return true;
  runner_->ReportFailure(st.message);
  // The cancelled response makes Stopped true, so later prints return at once and the failure is
  // told only once.
  runner_->SetResponse(rt::RequestCancelled);
  return false;
}

void StandardReport::ShowProgress(std::string_view text) {
  if (runner_ && runner_->window()) runner_->window()->set_text(rt::kProgressUserString, rt::clip(text));
}

void StandardReport::ShowPercent(int percent, std::string_view text) {
  rt::ui::Window* w = runner_ ? runner_->window() : nullptr;
  if (!w) return;
  if (rt::Variable* bar = w->variable(rt::kProgressThermometer)) {
    // The bar is held to 0..100, so 130 shows as 100; the text beside it is shown as given, even
    // when the window has no bar.
    bar->set_real(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
    w->display(rt::kProgressThermometer);
  }
  w->set_text(rt::kProgressPctText, rt::clip(text));
}

bool StandardReport::ProgressYield(int threshold) {
  // With a threshold of 2 the counter lets three calls pass, and events are handled on the 4th; it
  // then restarts at 1, so the next are the 7th and 10th.
  if (yield_count_ > threshold) {
    runner_->SetTimer(1);
    runner_->ProcessPendingEvents();
    yield_count_ = 0;
  }
  ++yield_count_;
  return !Stopped();
}

bool StandardReport::RunSql(rt::data::File& file, std::string_view statement, const SqlOptions& opt) {
  if (!opt.drives_progress) return run_sql(file, statement, opt);
  // The rows are counted while the statement takes its first step (where it sorts them).
  RowCount count(statement);
  // A failed statement leaves the file followed before, and its counts, as they were.
  if (!run_sql(file, statement, opt)) return false;
  FollowRows(file, count.rows());
  return true;
}

namespace {
// Driver rows whose statements are started ahead: the first steps of a few long ones are then
// done while shorter ones before them print.
constexpr std::size_t kStatementsAhead = 2;

// The statements for the rows `walk` finds next, started ahead on `file`.
template <class Walk>
void start_ahead(Walk* walk, rt::data::File& file, const std::function<std::string()>& statement) {
  rt::data::Status st;
  auto conn = rt::data::thread_connection(st);
  if (!conn || !conn->prefetches() || !walk) return;
  std::vector<std::string> next;
  // The text is built inside the callback, once for each row looked ahead to, so that it takes
  // that row's values and not the current one's.
  walk->look_ahead(kStatementsAhead, [&] { next.emplace_back(rt::clip(statement())); });
  file.set_sql_ahead(next);
}
}  // namespace

void StandardReport::SqlAhead(rt::data::File& file, const std::function<std::string()>& statement) {
  start_ahead(runner_ ? runner_->Processor.view() : nullptr, file, statement);
}

void StandardReport::SqlAhead(rt::data::File& rows, rt::data::File& file,
                              const std::function<std::string()>& statement) {
  start_ahead(&rows, file, statement);
}

void StandardReport::FollowProgress(rt::data::File& file, std::string_view statement) {
  FollowRows(file, count_rows(statement));
}

// One file is followed at a time: a new call replaces the last and starts its count at zero. With
// a count of zero or less, NextRow leaves the progress alone.
void StandardReport::FollowRows(rt::data::File& file, long rows) {
  progress_file_ = &file;
  progress_rows_ = rows;
  progress_done_ = 0;
}

rt::data::Step StandardReport::NextRow(rt::data::File& file) {
  const rt::data::Step step = file.next();
  if (step != rt::data::Step::Row) return step;
  if (&file == progress_file_ && progress_rows_ > 0 && runner_) {
    ++progress_done_;
    // The rows are the current record's share of the walk (all of it for a one-pass report).
    const rt::ProcessClass& walk = runner_->Processor;
    // At least 1, so the division below is defined and the clamp has a valid range even before the
    // walk knows its size.
    const long records = std::max(walk.RecordsToProcess(), 1L);
    const long record = std::clamp(walk.RecordsRead(), 1L, records);
    // On record 3 of 4, with 50 of 200 rows read: (3 - 1 + 0.25) / 4 = 0.5625, shown as 56. The
    // inner min stops a file with more rows than were counted from running into the next record's
    // share.
    const double done = (record - 1 + std::min(1.0, double(progress_done_) / progress_rows_)) / records;
    // Not below the walk's own percentage, and not above 99 while rows are still being read.
    runner_->Processor.SetProgress(std::min(99, std::max(walk.Percent(), static_cast<int>(done * 100))));
  }
  return step;
}

rt::data::TextFile& StandardReport::ASC4() {
  return items_->ASC4;
}

bool StandardReport::WritesLineFile() const {
  return HasLineFile() && current_output_target() == OutputTarget::Archivo;
}

LineBuilder StandardReport::Line() {
  // The builder appends to the file's own record, so the record must be cleared before a line is
  // begun; AddLine then writes what it holds.
  return LineBuilder(ASC4().record(), LineSeparator());
}

void StandardReport::AddLine() {
  if (!WritesLineFile()) return;
  // Peers read the file line by line: a line break inside a value would start another record.
  std::string& record = ASC4().record();
  // Looked for first, so the usual record is not rewritten. Each break character becomes one
  // blank, so CR LF gives two and the length stays the same.
  if (std::memchr(record.data(), '\n', record.size()) || std::memchr(record.data(), '\r', record.size()))
    for (char& c : record)
      if (c == '\n' || c == '\r') c = ' ';
  // If the write fails, add_record gives the file up and closes it; later lines then find it
  // closed and are dropped without another message.
  add_record(ASC4(), faults_);
}

bool StandardReport::Stopped() const {
  // Outside a run there is no runner, and that counts as stopped.
  if (!runner_ || rt::stop_requested() != 0) return true;
  if (runner_->Response != 0 && runner_->Response != rt::RequestCompleted) return true;
  // The report's status counts only once it has been opened; before that, a run with no bad
  // response goes on.
  return runner_->ReportOpened() && !runner_->Report().status();
}

}  // namespace zelk
