/*
 * Walks the records of a view and turns the walk into a percentage for a progress window. Open()
 * estimates the work with a count over the primary file and then opens the view; each Step() reads
 * one record, has it validated and taken, and moves the progress on. The percentage comes from the
 * key value when the stepper has a range, otherwise from the records read against the count.
 * Init() must come first, since without a view Open() returns an error and Step() fails.
 */
#include "rt/process.h"

#include <algorithm>

#include "rt/data/connection.h"
#include "rt/data/filter.h"
#include "rt/error.h"
#include "rt/progress.h"
#include "rt/step_string.h"
#include "rt/ui/window.h"

namespace rt {

// ---- ViewManager ----

void ViewManager::Init(data::View& view, data::RelationManager* relation) {
  view_ = &view;
  relation_ = relation;
  // Bindings may be set before or after Init(): earlier ones are passed on here, later ones by
  // SetBindings() itself.
  if (bindings_) view.set_bindings(bindings_);
}

void ViewManager::AddSortOrder(const data::KeyDef& key) {
  // Without a view the call is dropped, not remembered, so sort key, filter and order must be set
  // after Init().
  if (view_) view_->set_sort_key(&key);
}

void ViewManager::SetFilter(std::string_view text) {
  if (view_) view_->set_filter(std::string(text));
}

void ViewManager::SetOrder(std::string_view text) {
  if (view_) view_->set_order(std::string(text));
}

void ViewManager::SetBindings(const Bindings* names) {
  bindings_ = names;
  if (view_) view_->set_bindings(names);
}

data::Status ViewManager::Open() {
  if (!view_) return data::Status::error(data::kFileNotOpen, "El proceso no tiene vista");
  return view_->open();
}

data::Step ViewManager::Next() {
  return view_ ? view_->next() : data::Step::Error;
}

void ViewManager::Close() {
  if (view_) view_->close();
}

// ---- ProcessClass ----

void ProcessClass::Init(data::View& view, data::RelationManager* relation, int pct_text_control,
                        BYTE* progress, StepStringClass* stepper, std::string_view key_field) {
  ViewManager::Init(view, relation);
  pct_text_ = pct_text_control;
  progress_ = progress;
  stepper_ = stepper;
  key_field_ = clip(key_field);
  opened_ = false;
  read_ = taken_ = 0;
  to_process_ = -1;
  // -1 means nothing shown yet; with 0 here, the first SetProgress(0) would be taken for no change
  // and skipped.
  percent_ = -1;
}

int ProcessClass::ValidateRecord() {
  return kRecordOK;
}

// Step() ends the walk on Level::Fatal and treats any other result as a record taken.
int ProcessClass::TakeRecord() {
  ++taken_;
  return Level::GoOn;
}

// Reads the primary file's present buffer, so it gives the key of the record last read. Without a
// key column or a bound name it is empty.
std::string ProcessClass::KeyValue() const {
  if (key_column_ >= 0 && view_)
    return clip(view_->primary()
                    .def()
                    .column_at(static_cast<std::size_t>(key_column_))
                    .desc.get_text(view_->primary().buffer()));
  if (key_var_) return clip(key_var_->text());
  return {};
}

// The key field is found in the primary file ("CPT:CONCEPTO" of the view over CPT), else as a
// bound name; only a field of the primary file gives the first and last key values.
void ProcessClass::estimate() {
  key_column_ = -1;
  key_var_ = nullptr;
  have_limits_ = limits_set_ = false;
  to_process_ = -1;
  data::File& primary = view_->primary();
  if (!key_field_.empty()) {
    const auto colon = key_field_.find(':');
    if (colon != std::string::npos && equal_nocase(key_field_.substr(0, colon), primary.label()))
      key_column_ = primary.def().column_index(key_field_.substr(colon + 1));
    if (key_column_ < 0)
      key_var_ = bindings_ ? bindings_->find(key_field_) : Registry::global().find(key_field_);
  }

  data::Status st;
  auto conn = data::thread_connection(st);
  // Failures from here on only cost the estimate: to_process_ stays at -1 and Open() goes on to
  // open the view.
  if (!conn) return;
  data::FilterScope scope;
  scope.add_table(primary.def());
  scope.set_bindings(bindings_);
  data::SqlCondition cond;
  // A filter over joined files cannot be counted on the primary file alone: the whole file is.
  if (!data::translate_filter(view_->filter(), scope, *conn, cond).ok()) cond = {};
  std::string sql = "SELECT COUNT(*)";
  if (key_column_ >= 0) {
    std::string col =
        primary.label() + "." + primary.def().column_at(static_cast<std::size_t>(key_column_)).name;
    sql += ", MIN(" + col + "), MAX(" + col + ")";
  }
  sql += " FROM " + primary.label();
  if (!cond.sql.empty()) sql += " WHERE " + cond.sql;
  auto cur = conn->prepare(sql, st);
  if (!cur) return;
  data::bind_params(*cur, cond.params);
  if (cur->step() != data::Step::Row) return;
  to_process_ = static_cast<long>(cur->column_int(0));
  // MIN is null when no row matched or the column holds only nulls; there are no limits then.
  if (key_column_ >= 0 && cur->column_type(1) != data::ValueType::Null) {
    key_min_ = clip(cur->column_text(1));
    key_max_ = clip(cur->column_text(2));
    have_limits_ = true;
  }
}

data::Status ProcessClass::Open() {
  opened_ = false;
  read_ = taken_ = 0;
  percent_ = -1;
  if (!view_) return status_ = data::Status::error(data::kFileNotOpen, "El proceso no tiene vista");
  estimate();
  status_ = ViewManager::Open();
  if (!status_.ok()) return status_;
  opened_ = true;
  SetProgress(0);
  return status_;
}

ProcessClass::Outcome ProcessClass::Step() {
  if (!opened_) return Outcome::Failed;
  data::Step s = Next();
  if (s == data::Step::End) {
    SetProgress(100);
    return Outcome::Exhausted;
  }
  if (s == data::Step::Error) {
    status_ = view_->status();
    return Outcome::Failed;
  }
  // Counted before validation, so filtered records move the progress too.
  ++read_;
  // The walk's first key value: the order decides which of the two ends comes last.
  if (stepper_ && have_limits_ && !limits_set_) {
    std::string first = KeyValue();
    // With keys from A to Z, a walk that starts at A gets Z as its end, and one that starts at Z
    // gets A. If both ends are equal, the direction makes no difference.
    stepper_->SetLimit(first, first == key_max_ && key_min_ != key_max_ ? key_min_ : key_max_);
    limits_set_ = true;
  }
  int v = ValidateRecord();
  // Out of range ends the whole walk as if the view had run out, while a filtered record is only
  // skipped.
  if (v == kRecordOutOfRange) {
    SetProgress(100);
    return Outcome::Exhausted;
  }
  Outcome out = Outcome::Filtered;
  if (v != kRecordFiltered) {
    if (TakeRecord() == Level::Fatal) return Outcome::Stopped;
    out = Outcome::Taken;
  }
  advance();
  return out;
}

void ProcessClass::advance() {
  int pct = percent_ < 0 ? 0 : percent_;
  if (stepper_ && stepper_->HasRange())
    pct = stepper_->GetPercentile(KeyValue());
  else if (to_process_ > 0)
    pct = static_cast<int>(std::min<long>(read_ * 100 / to_process_, 100));
  // Estimates stop short of the end: 100 is shown when the view is exhausted.
  SetProgress(std::max(std::min(pct, 99), percent_));
}

void ProcessClass::SetProgress(int percent) {
  percent = std::clamp(percent, 0, 100);
  // Unchanged values stop here, so a long walk does not redraw the window for each record.
  if (percent == percent_) return;
  percent_ = percent;
  if (progress_) *progress_ = static_cast<BYTE>(percent);
  if (!window_) return;
  if (pct_text_) window_->set_text(pct_text_, progress_text(percent));
  window_->display();
  // Shown now, not only when the window next takes its input: a report's own loop may be long.
  window_->flush();
}

}  // namespace rt
