// WEL:ACU610R: accumulated values by concept, detailed. For each concept of the range, one SQL
// statement reads its accumulated rows between the two payroll periods; rows are grouped by
// period and concept with their totals.
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/decimal.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_inkind.h"

namespace zelk {
namespace {

using namespace vord55;

class ACU610R final : public StandardReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu610r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU610R"; }
  std::string_view Module() const override { return "ZELK008"; }

 private:
  rt::Decimal<13, 2> LOC_DEVENGA;
  rt::Decimal<11, 2> LOC_DEDUCE, LOC_NETO;
  rt::CString<41> LOC_STRING;
  InKindRule in_kind;
  rt::String<8> last_period, current_period;

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void BindFilterNames(rt::Bindings& names) override {
    names.bind("glo:desde", &GLO_DESDE);
    names.bind("glo:hasta", &GLO_HASTA);
    names.bind("glo:ano_d", &GLO_ANO_D);
    names.bind("glo:mes_d", &GLO_MES_D);
    names.bind("glo:prd_d", &GLO_PRD_D);
    names.bind("glo:ano_h", &GLO_ANO_H);
    names.bind("glo:mes_h", &GLO_MES_H);
    names.bind("glo:Prd_h", &GLO_PRD_H);
  }

  rt::data::Status OpenFiles() override {
    Relate_ACU.SetOpenRelated();
    if (rt::data::Status st = Relate_ACU.Open(); !st) return st;
    for (rt::data::FileManager* f : {&Access_CPR, &Access_NOM, &Access_CPT, &Access_EMP})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }
  void CloseFiles() override { Relate_ACU.Close(); }

  // The CPR row of the chosen payroll for a period; a missing row leaves the buffer cleared.
  static void read_period(std::string_view ano, std::string_view mes, std::string_view prd) {
    Access_CPR.clear();
    CPR.TIPO_NOM = rt::upper(GLO_TIPO_NOM.get().clip());
    CPR.CLASE_NOM = rt::upper(GLO_CLASE_NOM.get().clip());
    CPR.ANO = ano;
    CPR.MES = mes;
    CPR.PERIODO = prd;
    if (!Access_CPR.Fetch(CPR_CPRLLAVE)) Access_CPR.clear();
  }

  void SetUp() override {
    in_kind.read(0);
    read_period(GLO_ANO_D.get().view(), GLO_MES_D.get().view(), GLO_PRD_D.get().view());
    const rt::LONG first = CPR.F_INI;
    read_period(GLO_ANO_H.get().view(), GLO_MES_H.get().view(), GLO_PRD_H.get().view());
    const rt::LONG last = CPR.F_FIN;
    LOC_STRING = "Desde " + rt::format_picture("d6.", first) + " Hasta " + rt::format_picture("d6.", last);
  }

  ReportDriver Driver() override {
    ReportDriver d;
    d.primary = &Access_CPT;
    d.relation = &Relate_CPT;
    d.sort_key = &CPT_CPTLLAVE;
    d.step_key = "CPT:CONCEPTO";
    return d;
  }

  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = "CPT:CONCEPTO >= " + pasko::FNSQLFMT(GLO_DESDE.get().view()) + " AND " +
             "CPT:CONCEPTO <= " + pasko::FNSQLFMT(GLO_HASTA.get().view());
    order = "CPT:CONCEPTO";
    return true;
  }

  std::string statement(const std::string& p) const {
    const std::string from = GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str();
    const std::string to = GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str();
    return "SELECT * FROM ACU  WHERE  ACU.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) + " AND " +
           " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO " + "  >= " + pasko::FNSQLFMT(from) + " AND " +
           " ACU.ANO " + p + " ACU.MES " + p + " ACU.PERIODO " + " <= " + pasko::FNSQLFMT(to) +
           " ORDER BY ACU.ANO,ACU.MES,ACU.PERIODO,ACU.CONCEPTO,ACU.EMPLEADO";
  }

  void TakeRecord() override { ReportDataLoop(); }

  void ReportDataLoop() {
    last_period = "";
    std::string p;
    if (rt::data::Status st = driver_pegar(p); !st) {
      rt::ui::stop_box(st.text + " " + st.driver_text);
      return;
    }
    if (!RunSql(Access_ACU, statement(p), {RefusalText::Driver, true, {}})) return;
    while (!Stopped() && Access_ACU.next() == rt::data::Step::Row) {
      GLO_ACUMULADO =
          ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str() + ACU.CONCEPTO.str() + ACU.EMPLEADO.str();
      ShowProgress(GLO_ACUMULADO.get().view());
      if (GLO_SINNOM.get() == 0 && !(ACU.TIPO_NOM.str() == GLO_TIPO_NOM.get().str() &&
                                     ACU.CLASE_NOM.str() == GLO_CLASE_NOM.get().str()))
        continue;
      current_period = ACU.ANO.str() + ACU.MES.str() + ACU.PERIODO.str();
      if (current_period.str() != last_period.str()) {
        read_period(ACU.ANO.view(), ACU.MES.view(), ACU.PERIODO.view());
        last_period = current_period.str();
      }
      if (in_kind.excludes(ACU.CONCEPTO.view())) continue;
      Access_EMP.clear();
      EMP.EMPLEADO = rt::upper(ACU.EMPLEADO.view());
      if (!Access_EMP.Fetch(EMP_EMPLLAVE)) Access_EMP.clear();
      kep55::SELFSV_t& selfsv = kep55::KEP_SELFSV.get();
      rt::clear_record(selfsv);
      selfsv.EMPLEADO = rt::upper(EMP.EMPLEADO.view());
      selfsv.CONCEPTO = rt::upper(CPT.CONCEPTO.view());
      if (pasko::O_VERSELFSV(0, 0) == 0) continue;
      GLO_APENMB = EMP.APELLIDO.clip() + " " + EMP.NOMBRE.clip();
      LOC_DEVENGA = 0;
      LOC_DEDUCE = 0;
      if (CPT.TIPO.str() == "1") {
        LOC_DEVENGA = ACU.VALOR;
      } else {
        LOC_DEDUCE = ACU.VALOR;
      }
      LOC_NETO = rt::Decimal<11, 2>(LOC_DEVENGA - LOC_DEDUCE);
      if (!Print("?DETAIL1")) return;
      AddExportRow();
      ASC4().record().clear();
      if (WritesLineFile()) {
        Line()
            .text(ACU.ANO.view())
            .text(ACU.MES.view())
            .text(ACU.PERIODO.view())
            .text(CPR.DESCRIPCION.view())
            .date(CPR.F_INI)
            .date(CPR.F_FIN)
            .text(ACU.CONCEPTO.view())
            .text(CPT.DESCRIPCION.view())
            .text(ACU.EMPLEADO.view())
            .text(GLO_APENMB.get().view())
            .number("n015.2", ACU.HORAS)
            .number("n015", LOC_DEVENGA)
            .number("n015", LOC_DEDUCE)
            .number("n015", LOC_NETO);
        AddLine();
      }
    }
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"ANO", "@s4"},       {"MES", "@s2"},        {"PERIODO", "@s2"},          {"DESCRIPCION", "@s30"},
        {"F_INI", "@d6."},    {"F_FIN", "@d6."},     {"CONCEPTO", "@s4"},         {"DESCRIPCION", "@s60"},
        {"EMPLEADO", "@s20"}, {"NOMBRE", "@S35"},    {"CENTRO DE COSTO", "@s20"}, {"HORAS", "@n-9.2"},
        {"DEVENGA", "@n-11"}, {"DEDUCE", "@n-15.2"}, {"NETO", "@n-15.2"}};
    Export().FillExportColumns(columns, "Reporte Acumulados por Concepto Detallado ");
  }

  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.ANO.view())
                              .text(ACU.MES.view())
                              .text(ACU.PERIODO.view())
                              .text(CPR.DESCRIPCION.view())
                              .date(CPR.F_INI)
                              .date(CPR.F_FIN)
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(ACU.EMPLEADO.view())
                              .text(GLO_APENMB.get().view())
                              .text(EMP.CCOSTO.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

const ProcedureRegistration registration{"WEL:ACU610R", [](std::string_view) { ACU610R().Run(); }};

}  // namespace
}  // namespace zelk
