// WEL:ACU651RRR: accumulated values of a concept range between two payroll periods, one line per
// payroll period within each concept. Every row feeds a hidden detail; only the footers print.
// The employee range is not used.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/decimal.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"
#include "zelk/report_summary.h"

#include "concept_range.h"

namespace zelk {
namespace {

using namespace vord55;

// Reads the accumulated rows of each concept in period order and feeds them to a hidden detail,
// from which the footers take their totals. TakeRecord starts the inherited ConceptLoop, and
// ConceptRows runs one statement for the concept held in CPT. No employee record is read: the
// employee code serves only the visibility check. Period and amounts pass through CPR and the LOC_
// fields, which must be filled before Print and the line file use them.
class ACU651RR final : public ConceptRangeReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu651rr"; }
  std::string_view ProcedureName() const override { return "WEL:ACU651RR"; }
  std::string_view Module() const override { return "ZELK020"; }

 private:

  // Joins year, month and period into one text for both bounds, so 2024, 03 and 02 become
  // 20240302. Comparing the parts separately would fail for ranges that cross a month or a year.
  std::string row_statement(const std::string& p) const {
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    std::string s = " SELECT * FROM ACU  WHERE  ACU.CONCEPTO  = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) +
                    " AND " + " ACU.ANO " + p + " ACU.MES " + p +
                    " ACU.PERIODO >=  " + pasko::FNSQLFMT(from) + " AND " + " ACU.ANO " + p + " ACU.MES " +
                    p + " ACU.PERIODO <= " + pasko::FNSQLFMT(to);
    // Only the value 1 lifts the payroll condition; otherwise type and class must both match.
    if (GLO_SINNOM.get() != 1)
      s += " AND  ACU.TIPO_NOM = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " AND " +
           " ACU.CLASE_NOM = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view());
    return s + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO";
  }

  void TakeRecord() override { ConceptLoop(); }

  bool ConceptRows(const std::string& p) override {
    // True after a refusal lets the remaining concepts run.
    if (!RunSql(Access_ACU, row_statement(p), {RefusalText::Driver, false, {}})) return true;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      // Rows skipped here or by the in-kind check never reach Print, so they are missing from the
      // footer totals as well as from the line file.
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 1)) continue;
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
      split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
      if (!Print("?DETAIL1")) return false;
      ASC4().record().clear();
      // The line file is not condensed like the print: it gets one line per accepted row, so three
      // employees in one period give three lines with the same concept and period.
      if (WritesLineFile()) {
        Line()
            .text(ACU.CONCEPTO.view())
            .text(CPT.DESCRIPCION.view())
            .text(ACU.ANO.view())
            .text(ACU.MES.view())
            .text(ACU.PERIODO.view())
            .text(CPR.DESCRIPCION.view())
            .plain(ACU.HORAS)
            .plain(LOC_DEVENGA.to_real())
            .plain(LOC_DEDUCE.to_real())
            .plain(LOC_NETO.to_real());
        AddLine();
      }
    }
    return !Stopped();
  }
};

const ProcedureRegistration registration{"WEL:ACU651RR", [](std::string_view) { ACU651RR().Run(); }};

}  // namespace
}  // namespace zelk
