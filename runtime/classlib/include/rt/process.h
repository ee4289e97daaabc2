// The process of a report: the walk over its process view, one record at a time, with the
// progress it makes shown on the progress window. A report derives it to say what a record does.
//
//   class RecordProcessor : public rt::ProcessClass {
//     int ValidateRecord() override;   // 2 (kRecordFiltered) leaves the record out
//     int TakeRecord() override {      // the base's own work first, then the report's
//       int level = ProcessClass::TakeRecord();
//       ... report->print("?DETAIL1") ...
//       return level;
//     }
//   };
//   rt::data::View view(vord55::Access_CPT);
//   processor.Init(view, &vord55::Relate_CPT, rt::kProgressPctText, &progress, &stepper, "CPT:CONCEPTO");
//   processor.AddSortOrder(vord55::CPT_CPTLLAVE);
//   processor.SetFilter("CPT:CONCEPTO >= '0100' AND CPT:CONCEPTO <= '0900'");
//
// The report manager opens the walk when the report starts and steps it on the progress window's
// timer events.
#pragma once

#include <string>
#include <string_view>

#include "rt/data/manager.h"
#include "rt/data/view.h"
#include "rt/registry.h"
#include "rt/text.h"

namespace rt {

namespace ui {
class Window;
}
class StepStringClass;

// What a process view is to the class library: the view, the relation of its primary file, its
// sort key, order and filter texts.
class ViewManager {
 public:
  virtual ~ViewManager() = default;

  void Init(data::View& view, data::RelationManager* relation = nullptr);
  data::View* view() const { return view_; }
  data::RelationManager* relation() const { return relation_; }

  // The view walks in the key's order (after the order text's own columns).
  void AddSortOrder(const data::KeyDef& key);
  // The filter and order texts as the report builds them (a blank filter is no filter).
  void SetFilter(std::string_view text);
  void SetOrder(std::string_view text);
  // The names the filter may use besides the view's fields; without them, the process registry.
  void SetBindings(const Bindings* names);
  const Bindings* bindings() const { return bindings_; }

  // Fast forward reading of the primary relation for the run. A hint: the view reads forward
  // through one statement already, so nothing changes how it reads.
  void SetQuickScan(BYTE on, BYTE related = 1) {
    quick_scan_ = on;
    quick_scan_related_ = related;
  }
  BYTE QuickScan() const { return quick_scan_; }

  virtual data::Status Open();
  data::Step Next();
  void Close();

 protected:
  data::View* view_ = nullptr;
  data::RelationManager* relation_ = nullptr;
  const Bindings* bindings_ = nullptr;
  BYTE quick_scan_ = 0, quick_scan_related_ = 0;
};

class ProcessClass : public ViewManager {
 public:
  // What ValidateRecord answers.
  static constexpr int kRecordOK = 0;
  static constexpr int kRecordOutOfRange = 1;  // the walk ends here, as if the view were exhausted
  static constexpr int kRecordFiltered = 2;    // the record is left out of the report

  // The outcome of one step of the walk.
  enum class Outcome {
    Taken,      // a record was read and taken
    Filtered,   // a record was read and left out
    Exhausted,  // no further record: the run is complete
    Failed,     // the view could not be read: status() says why
    Stopped,    // TakeRecord answered the fatal level
  };

  // `pct_text_control`: the progress window's percentage text (0: none); `progress`: the BYTE the
  // thermometer shows (may be null); `stepper` and `key_field` ("CPT:CONCEPTO", a field of the
  // view's primary file or a bound name): progress measured along the key's text values; without
  // them progress counts the records.
  void Init(data::View& view, data::RelationManager* relation, int pct_text_control, BYTE* progress,
            StepStringClass* stepper = nullptr, std::string_view key_field = {});
  using ViewManager::Init;

  virtual int ValidateRecord();
  // Counts the record; the report's override calls it first.
  virtual int TakeRecord();

  // The window the progress is shown on (the report manager gives its progress window).
  void SetWindow(ui::Window* window) { window_ = window; }
  ui::Window* window() const { return window_; }

  // Opens the view and estimates how long the walk is (the records under the filter, and the first
  // and last key values for the stepper).
  data::Status Open() override;
  // Reads the next record, validates it and takes it.
  Outcome Step();
  bool opened() const { return opened_; }

  // What the walk did so far.
  long RecordsRead() const { return read_; }
  long RecordsTaken() const { return taken_; }
  // The estimate of the records the walk reads (-1 when unknown).
  long RecordsToProcess() const { return to_process_; }
  int Percent() const { return percent_; }
  // The failure of Open or of the last Step.
  const data::Status& status() const { return status_; }
  // The key value of the current record (empty without a key field).
  std::string KeyValue() const;

  // Shows `percent` on the thermometer and the percentage text.
  void SetProgress(int percent);

 private:
  void estimate();
  void advance();

  ui::Window* window_ = nullptr;
  int pct_text_ = 0;
  BYTE* progress_ = nullptr;
  StepStringClass* stepper_ = nullptr;
  std::string key_field_;
  int key_column_ = -1;          // in the primary file, -1 when not there
  Variable* key_var_ = nullptr;  // the key as a bound name otherwise
  std::string key_min_, key_max_;
  bool have_limits_ = false, limits_set_ = false;
  bool opened_ = false;
  long read_ = 0, taken_ = 0, to_process_ = -1;
  int percent_ = -1;
  data::Status status_;
};

}  // namespace rt
