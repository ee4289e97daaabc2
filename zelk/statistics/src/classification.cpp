/*
 * Reads, checks and updates the classification queue GLO:QCL, and passes one entry from a selector
 * to its form on the same thread. A ClassifiedRun copies the queue's rows and the company when it
 * is created; while it is the thread's current run, RowClassifications answers with that run's
 * entries instead of the live queue. Runs nest, and each restores the previous one when it ends.
 */
#include "zelk/classification.h"

#include "kep55/kep55.h"
#include "pasko/classification.h"
#include "rt/global.h"

namespace zelk {

namespace {

thread_local ClassifiedRun* this_thread_run = nullptr;
// The entry the selector of this thread hands to its form.
const rt::ThreadLocal<std::optional<QCL>> handed_entry;

}  // namespace

std::vector<QCL> classification_entries() {
  return vord55::GLO_QCL.with([](rt::Queue<QCL>& q) { return q.rows(); });
}

// The column is compared as given, so the caller must pass it upper-cased; only the table name is
// upper-cased here. The payroll pair is the one accepted form with two columns.
bool admitted_column(std::string_view column, std::string_view table) {
  const std::string label = rt::upper(rt::clip(table));
  if (column == label + ".TIPO_NOM," + label + ".CLASE_NOM") return true;
  for (const pasko::DefaultClassification& d : pasko::default_classifications())
    if (*d.column && column == label + "." + d.column) return true;
  return false;
}

void KeepClassificationsOf(std::string_view table) {
  const std::string prefix = rt::upper(rt::clip(table)) + ".";
  vord55::GLO_QCL.with([&](rt::Queue<QCL>& q) {
    for (const QCL& e : q.rows()) {
      const std::string column = rt::upper(e.CAMPO.clip());
      // One column of another table empties the whole queue, not just its own entry. Blank columns
      // are tolerated.
      if (!column.empty() && column.rfind(prefix, 0) != 0) {
        q.free();
        return;
      }
    }
  });
}

std::string column_refused_text(const QCL& entry, std::string_view column, std::string_view table) {
  return "La clasificacion " + entry.CLASIFICA.clip() + " tiene la columna " + std::string(column) +
         ", que no es una columna de clasificacion de " + std::string(table) + ": no se genera el informe.";
}

ClassifiedRun::ClassifiedRun(ReportCompany& company)
    : entries_(classification_entries()),
      company_(company),
      saved_logo_(kep55::KEP_LOGO.get().str()),
      outer_(this_thread_run) {
  company_.EMPRESA = vord55::GLO_EMPRESA.get().view();
  company_.NIT = vord55::GLO_NIT.get().view();
  company_.LOGO = saved_logo_;
  company_.logo_changed = false;
  company_.own_logo = saved_logo_;
  this_thread_run = this;
}

ClassifiedRun::~ClassifiedRun() {
  kep55::KEP_LOGO = saved_logo_;
  this_thread_run = outer_;
}

ClassifiedRun* ClassifiedRun::current() {
  return this_thread_run;
}

const std::vector<QCL>& RowClassifications(std::vector<QCL>& scratch) {
  if (ClassifiedRun* run = ClassifiedRun::current()) return run->entries();
  scratch = classification_entries();
  return scratch;
}

void hand_to_form(const QCL& entry) {
  handed_entry.get() = entry;
}

QCL entry_for_form() {
  if (std::optional<QCL>& handed = handed_entry.get()) {
    QCL e = *handed;
    // The handed entry serves one call only; the next call without a new hand-over falls back to
    // the queue's buffer.
    handed.reset();
    return e;
  }
  return vord55::GLO_QCL.with([](rt::Queue<QCL>& q) { return q.buffer; });
}

bool write_back(const QCL& original, const QCL& edited) {
  return vord55::GLO_QCL.with([&](rt::Queue<QCL>& q) {
    for (std::size_t pos = 1; pos <= q.records(); ++pos) {
      // The row is found by the name and column it had before the edit, since the edit may have
      // changed either. Only the first match is replaced.
      const QCL& row = q.row(pos);
      if (row.CLASIFICA.clip() != original.CLASIFICA.clip() || row.CAMPO.clip() != original.CAMPO.clip())
        continue;
      q.get(pos);
      q.buffer = edited;
      q.put();
      q.sort(vord55::qcl_order());
      return true;
    }
    return false;
  });
}

}  // namespace zelk
