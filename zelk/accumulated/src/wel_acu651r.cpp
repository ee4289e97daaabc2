// WEL:ACU651R: accumulated values of a concept range between two payroll periods, one group per
// concept and within it one per payroll period with its employees. The concepts come from one
// statement, their rows from one statement per concept.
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

// Lists the accumulated rows of each concept employee by employee, to the printed detail, the
// export and the line file. TakeRecord hands over to the inherited ConceptLoop, and ConceptRows
// reads the rows of the concept held in CPT. For each row it loads the employee and applies the
// visibility and in-kind checks; RowStep then reads the period, splits the value and writes the
// outputs. These steps pass data through the shared record buffers and the LOC_ and GLO_ fields,
// so the lookups and the split must come before any output.
class ACU651R final : public ConceptRangeReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu651r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU651R"; }
  std::string_view Module() const override { return "ZELK018"; }

 private:

  // The bounds are year, month and period joined into one text, so the range can cross a year:
  // 2023, 12 and 01 give 20231201, which sorts before 20240101. The parts must keep fixed widths
  // for this to hold.
  std::string row_statement(const std::string& p) const {
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    std::string s = " SELECT * FROM ACU  WHERE  ACU.EMPLEADO  >= " + pasko::FNSQLFMT(GLO_E_D.get().view()) +
                    " AND " + " ACU.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) + " AND " +
                    " ACU.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " + " ACU.ANO " + p +
                    " ACU.MES " + p + " ACU.PERIODO >=  " + pasko::FNSQLFMT(from) + " AND " + " ACU.ANO " +
                    p + " ACU.MES " + p + " ACU.PERIODO <= " + pasko::FNSQLFMT(to);
    // With GLO_SINNOM at 1 the rows of all payrolls are taken; any other value limits them to the
    // chosen type and class.
    if (GLO_SINNOM.get() != 1)
      s += " AND  ACU.TIPO_NOM = " + pasko::FNSQLFMT(GLO_TIPO_NOM.get().view()) + " AND " +
           " ACU.CLASE_NOM = " + pasko::FNSQLFMT(GLO_CLASE_NOM.get().view());
    // The concept is fixed by the condition above, so ordering by year, month and period is enough
    // to keep the rows of one period together for its group.
    return s + " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO";
  }

  void TakeRecord() override { ConceptLoop(); }

  bool ConceptRows(const std::string& p) override {
    // A refused statement skips this concept only; false is kept for ending the run.
    if (!RunSql(Access_ACU, row_statement(p), {RefusalText::Driver, false, {}})) return true;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (!ProgressYield()) return false;
      Access_EMP.clear();
      EMP.EMPLEADO = ACU.EMPLEADO.view();
      // A missing employee does not drop the row. The record is cleared again to remove the key
      // just assigned, and the row goes out with a blank name and cost centre; its employee code
      // still comes from ACU.
      if (!Access_EMP.Fetch(EMP_EMPLLAVE)) Access_EMP.clear();
      GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      if (!row_visible(ACU.EMPLEADO.view(), ACU.CONCEPTO.view(), 0)) continue;
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (!RowStep()) return false;
    }
    return !Stopped();
  }

  // Writes one accepted row. The period comes first because the export and the line take its
  // description from CPR, and the split comes before Print because the amounts are read from the
  // LOC_ fields. False means that printing ended the run, and then the row reaches neither the
  // export nor the line file.
  bool RowStep() {
    read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
    split_value(CPT.TIPO.view(), ACU.VALOR, LOC_DEVENGA, LOC_DEDUCE, LOC_NETO);
    if (!Print("?DETAIL1")) return false;
    AddExportRow();
    ASC4().record().clear();
    // The line has twelve values against the export's fifteen: the two period dates and the cost
    // centre are left out.
    if (WritesLineFile()) {
      Line()
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .text(ACU.ANO.view())
          .text(ACU.MES.view())
          .text(ACU.PERIODO.view())
          .text(CPR.DESCRIPCION.view())
          .text(ACU.EMPLEADO.view())
          .text(GLO_APENMB.get().view())
          .plain(ACU.HORAS)
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real())
          .plain(LOC_NETO.to_real());
      AddLine();
    }
    return true;
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    // These fifteen columns are matched by position with the cells in AddExportRow, so a column
    // added, removed or moved here needs the same change there.
    static const std::vector<ExportColumn> columns = {{"CONCEPTO", "@s4"},
                                                      {"DESCRIPCION CONCEPTO", "@s60"},
                                                      {"ANO", "@s4"},
                                                      {"MES", "@s2"},
                                                      {"PERIODO", "@s2"},
                                                      {"DESCRIPCION PERIODO", "@s30"},
                                                      {"FECHA INICIAL ", "@d6."},
                                                      {"FECHA FINAL", "@d6."},
                                                      {"EMPLEADO", "@s20"},
                                                      {"NOMBRE", "@S20"},
                                                      {"CCOSTO", "@s20"},
                                                      {"HORAS", "@n-9.2"},
                                                      {"DEVENGADO", "@n-16"},
                                                      {"DEDUCCIONES", "@n-16"},
                                                      {"NETO", "@n-16"}};
    Export().FillExportColumns(columns, "Reporte Acumulados por Concepto Detallado por Periodo");
  }

  // Takes everything from the current buffers, so it is correct only after ConceptRows has loaded
  // the employee and RowStep has read the period and split the value.
  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(ACU.ANO.view())
                              .text(ACU.MES.view())
                              .text(ACU.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(EMP.CCOSTO.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

// Each call builds a new report object, so its own members start fresh; the GLO_ values and record
// buffers are shared and do carry over.
const ProcedureRegistration registration{"WEL:ACU651R", [](std::string_view) { ACU651R().Run(); }};

}  // namespace
}  // namespace zelk
