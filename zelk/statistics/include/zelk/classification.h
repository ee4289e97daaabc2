// The classification queue GLO:QCL as the classified windows and reports use it: which column
// texts may reach SQL text and expressions, the copy a report works on for its whole run with the
// company its header shows, and the hand-over of one entry from the selector to its form.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/text.h"
#include "vord55/globals.h"

namespace zelk {

using QCL = vord55::QCL_Record;

// Every entry of GLO:QCL in queue order, read in one locked step.
std::vector<QCL> classification_entries();

// A column text (upper-cased, without trailing blanks) that a classified statement may name for
// `table` ("ACU", "EMP"): the table's label, "." and one of the seventeen default columns, or the
// payroll pair "EMP.TIPO_NOM,EMP.CLASE_NOM". Nothing else is ever pasted or evaluated.
bool admitted_column(std::string_view column, std::string_view table);
// Empties GLO:QCL, in one locked step, when one of its entries names a column of another table
// than `table` ("EMP"): a selection the annual summary left ("ACU.AREA") or O_CREARQCL's of another
// prefix. The selector then starts from the table's defaults instead of a selection its report
// could not use. A queue of the table's own columns is kept as the user left it.
void KeepClassificationsOf(std::string_view table);

// The box text that names an entry whose column is not admitted.
std::string column_refused_text(const QCL& entry, std::string_view column, std::string_view table);

// The company a classified report's page header shows: the process's when the run starts, then
// what the company level's element gives (ZELK:DISRMPTO).
struct ReportCompany {
  rt::CString<101> EMPRESA;
  rt::CString<17> NIT;
  rt::CString<256> LOGO;
  bool logo_changed = false;  // a new logo the report has not taken yet
  std::string own_logo;       // KEP:LOGO when the run started
};

// One classified report's run on its thread: a copy of GLO:QCL taken when it starts, so that a
// selector on another thread never changes its groups, and its company, which ZELK:DISRMPTO
// replaces instead of the process-wide globals. KEP:LOGO of the thread is put back when the run
// ends; no other thread ever sees the replaced company.
class ClassifiedRun {
 public:
  explicit ClassifiedRun(ReportCompany& company);
  ~ClassifiedRun();
  ClassifiedRun(const ClassifiedRun&) = delete;
  ClassifiedRun& operator=(const ClassifiedRun&) = delete;

  // The run of the calling thread; nullptr when no classified report is running on it.
  static ClassifiedRun* current();

  const std::vector<QCL>& entries() const { return entries_; }
  ReportCompany& company() { return company_; }

 private:
  std::vector<QCL> entries_;
  ReportCompany& company_;
  std::string saved_logo_;
  ClassifiedRun* outer_;
};

// The entries a group-text builder reads for the current row: the copy of the classified report
// running on this thread, else GLO:QCL as it stands, copied into `scratch`.
const std::vector<QCL>& RowClassifications(std::vector<QCL>& scratch);

// The selector hands the entry under its highlight to the form it calls on the same thread.
void hand_to_form(const QCL& entry);
// The entry the form edits: what the selector of this thread handed over, else GLO:QCL's buffer.
QCL entry_for_form();
// The form's "Aceptar": the queue entry of `original` (same name and column) takes `edited`, and
// the queue is sorted again, in one locked step. False when the entry is no longer there.
bool write_back(const QCL& original, const QCL& edited);

}  // namespace zelk
