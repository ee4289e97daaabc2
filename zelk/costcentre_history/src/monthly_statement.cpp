/*
 * Prints, exports and optionally writes to the LineFile the rows of one SQL statement over HCM.
 * The driver's single pass lands in ReportDataLoop, which builds the statement, runs it and walks
 * its result. The steps share the global record buffers: Next fills HCM, ReadRowRecords fills CPT
 * and CCO from it, and the later steps read all three, so their order matters.
 */
#include "monthly_statement.h"

#include "pasko/pasko.h"
#include "rt/number.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/report_summary.h"

namespace zelk {

using namespace vord55;

// The months are joined as entered, not filled to two digits.
std::string MonthlyStatementReport::Statement(std::string_view p) const {
  // Same shape as the column join in the statement: year 2024 and month 03 give 202403, compared
  // as one value.
  const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str();
  const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str();
  const std::string op(p);
  return " SELECT * FROM HCM  WHERE  HCM.CCOSTO >= " + pasko::FNSQLFMT(GLO_CCOSTO_D.get().view()) + " AND " +
         " HCM.CCOSTO <= " + pasko::FNSQLFMT(GLO_CCOSTO_H.get().view()) + " AND " + " HCM.ANO " + op +
         " HCM.MES " + " >=  " + pasko::FNSQLFMT(from) + " AND " + " HCM.ANO " + op + " HCM.MES " +
         " <= " + pasko::FNSQLFMT(to) + std::string(OrderClause());
}

// CCO and VSV by their relations, the logo variable's with its related files; CPT, CPR and HCM
// put to use.
rt::data::Status MonthlyStatementReport::OpenFiles() {
  Relate_VSV.SetOpenRelated();
  for (rt::data::RelationManager* r : {&Relate_CCO, &Relate_VSV})
    if (rt::data::Status st = r->Open(); !st) return st;
  for (rt::data::FileManager* f : {&Access_CPT, &Access_CPR, &Access_HCM})
    if (rt::data::Status st = f->UseFile(); !st) return st;
  return {};
}

void MonthlyStatementReport::CloseFiles() {
  Relate_CCO.Close();
  Relate_VSV.Close();
}

void MonthlyStatementReport::SetUp() {
  LOC_STRING = period_range_text(PayrollKey::AsStored);
}

// The ranges belong to the statement, not to this filter; a second record here would run the
// statement and print every row again.
bool MonthlyStatementReport::BuildFilter(std::string& filter, std::string& order) {
  filter = one_pass_filter();
  order.clear();
  return true;
}

void MonthlyStatementReport::ReadRowRecords() {
  // The key is set after the clear, which would otherwise wipe it; the second clear, on a miss,
  // removes that key and leaves the record blank.
  auto read = [this](rt::data::FileManager& file, const rt::data::KeyDef& key, auto set_key) {
    file.clear();
    set_key();
    if (rt::data::Status st = file.Fetch(key); !st) {
      file.clear();
      if (TellsMissing()) rt::ui::stop_box(st.text);
    }
  };
  auto concept_record = [&] { read(Access_CPT, CPT_CPTLLAVE, [] { CPT.CONCEPTO = HCM.CONCEPTO.view(); }); };
  auto cost_centre = [&] { read(Access_CCO, CCO_CCOLLAVE, [] { CCO.CCOSTO = HCM.CCOSTO.view(); }); };
  if (ConceptFirst()) {
    concept_record();
    cost_centre();
  } else {
    cost_centre();
    concept_record();
  }
}

// Every row read counts for the progress window, also a row the user may not see. Each printed
// row writes one LineFile line and nothing is written after the last.
void MonthlyStatementReport::ReportDataLoop() {
  std::string p;
  if (!concat_operator(p)) return;
  statement_ = Statement(p);
  if (!RunSql(Access_HCM, statement_, {RefusalText::Table, true, "HCM"})) return;
  while (!Stopped() && Access_HCM.Next() == rt::data::Step::Row) {
    if (!ProgressYield()) return;
    const CostCentreRow row{HCM.CONCEPTO.view(), HCM.CCOSTO.view(), {}, &HCM.VALOR, HCM.HORAS, {}, {}, {}};
    // Tested before the fetches, so a hidden row raises no stop box.
    if (!Visible(row)) continue;
    ReadRowRecords();
    KeepRow();
    ValueRow(row);
    ShowProgress(ProgressText());
    // A failed print ends the loop before this row reaches the export or the LineFile.
    if (!Print("?DETAIL1")) return;
    Export().AddExportRow(ExportRow());
    ASC4().record().clear();
    if (WritesLineFile()) {
      LineBuilder line = Line();
      line.text(HCM.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .text(HCM.ANO.view())
          .text(HCM.MES.view())
          .number("n015", LOC_DEVENGA)
          .number("n015", LOC_DEDUCE)
          .number("n015", LOC_NETO);
      PicturedHours(line);
      AddLine();
    }
  }
}

}  // namespace zelk
