// WEL:ACU645AR: for one payroll period, the accumulated values of every concept with an
// accounting account, as debits or credits per account. The detail prints nothing: it only feeds
// the account and report totals.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Takes the CCU records one by one, sums the accumulated rows of each record's concept and puts
// the sum on the debit or the credit side. ReportDataLoop leaves the sum in total, and TakeRecord
// turns it into a detail, an export row and a line-file line. The current CCU record supplies the
// concept, account and side throughout, so it must not change while its rows are read.
class ACU645AR final : public StandardReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu645ar"; }
  std::string_view ProcedureName() const override { return "WEL:ACU645AR"; }
  std::string_view Module() const override { return "ZELK013"; }

 protected:
  int LogoControl() const override { return 13; }

 private:
  rt::REAL LOC_DEBITOS = 0, LOC_CREDITOS = 0;
  rt::REAL total = 0;
  rt::CString<41> LOC_STRING;

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEBITOS", LOC_DEBITOS);
    vars.bind_value("LOC:CREDITOS", LOC_CREDITOS);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  rt::data::Status OpenFiles() override {
    // The first failure is returned at once, and the files after it are not opened.
    if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CPR, &Access_CCU})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override { Relate_ACU.Close(); }

  void SetUp() override { LOC_STRING = period_range_text(); }

  ReportDriver Driver() override {
    ReportDriver d;
    d.primary = &Access_CCU;
    d.relation = &Relate_CCU;
    return d;
  }

  // Year, month and period are each compared for equality with the first period, so the rows of
  // one period come back. The payroll is not among the conditions; ReportDataLoop tests it.
  std::string statement() const {
    return " SELECT * FROM ACU WHERE  ACU.CONCEPTO = " + pasko::FNSQLFMT(CCU.CONCEPTO.view()) + " AND " +
           " ACU.ANO = " + pasko::FNSQLFMT(GLO_ANO_D.get().view()) + " AND " +
           " ACU.MES = " + pasko::FNSQLFMT(GLO_MES_D.get().view()) + " AND " +
           " ACU.PERIODO = " + pasko::FNSQLFMT(GLO_PRD_D.get().view()) +
           " ORDER BY ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO";
  }

  void TakeRecord() override {
    // A member, so without this the sum of the previous CCU record would run on into this one.
    total = 0;
    ReportDataLoop();
    // Also covers a refused statement and a concept without rows, since total is then still 0.
    if (total <= 0) return;
    // Only one side is set below, so the other must not keep the previous record's amount. A total
    // of 1500 with TIPO D gives 1500 and 0; any other TIPO, blank included, gives 0 and 1500.
    LOC_DEBITOS = 0;
    LOC_CREDITOS = 0;
    if (CCU.TIPO.str() == "D")
      LOC_DEBITOS = total;
    else
      LOC_CREDITOS = total;
    if (!Print("?DETAIL1")) return;
    Export().AddExportRow(
        ExportQueues::Row().text(CCU.CUENTA.view()).number(LOC_DEBITOS).number(LOC_CREDITOS));
    ASC4().record().clear();
    if (WritesLineFile()) {
      Line().text(CCU.CUENTA.view()).plain(LOC_DEBITOS).plain(LOC_CREDITOS);
      AddLine();
    }
  }

  void ReportDataLoop() {
    if (!RunSql(Access_ACU, statement(), {RefusalText::Driver, false, {}})) return;
    const std::string last = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      if (ACU.CONCEPTO.str() != CCU.CONCEPTO.str()) break;
      // Compares the joined texts, which follow time order while each part has a fixed width. A
      // row of 20230501 against a last period of 20230401 ends the loop.
      if (ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str() > last) break;
      // Rows are not ordered by payroll, so one of another payroll is passed over and the reading
      // goes on.
      if (ACU.TIPO_NOM.str() != GLO_TIPO_NOM.get().str() || ACU.CLASE_NOM.str() != GLO_CLASE_NOM.get().str())
        continue;
      kep55::SELFSV_t& selfsv = kep55::KEP_SELFSV.get();
      // The check below gets only zeros as arguments; the row reaches it through this shared
      // record, which is cleared so that no field of the previous row stays.
      rt::clear_record(selfsv);
      selfsv.EMPLEADO = ACU.EMPLEADO.view();
      selfsv.CONCEPTO = ACU.CONCEPTO.view();
      selfsv.CCOSTO = CCU.CCOSTO.view();
      // A row the user may not see is left out; the concept's other rows still count.
      if (pasko::O_VERSELFSV(0, 0) == 0) continue;
      GLO_ACUMULADO = acu_row_text();
      ShowProgress(GLO_ACUMULADO.get().view());
      total += ACU.VALOR;
    }
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"CUENTA", "@s30"}, {"Debitos", "@n-15b"}, {"creditos", "@n-15b"}};
    Export().FillExportColumns(columns, "Reporte Resumen por Cuenta Contables");
  }
};

// WEL:ACU645 calls the report by this name from its button, so the two must be changed together.
const ProcedureRegistration registration{"WEL:ACU645AR", [](std::string_view) { ACU645AR().Run(); }};

}  // namespace
}  // namespace zelk
