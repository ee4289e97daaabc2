// ZEL:RPTO_SALPRO91: per active employee, the accumulated values of the grouping's concepts between
// his start date (the later of the first date and his seniority) and the last date, as recorded.
// In window mode a report like WEL:RPTO_SALPRO. For a web host it shows nothing: it writes the
// user's result file ("|" after every field), with the detail lines or, when "Zelk:CptoProm" names
// an average concept, each employee's amount and monthly average; its incidents and trace lines go
// to the run log, and a result that could not be made whole is removed.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/data/sql_text.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "salpro_report.h"
#include "salpro_web.h"
#include "vord55/tables_work.h"
#include "vord55/vord55.h"
#include "zelk/built_selection.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/run_log.h"

namespace zelk {
namespace {

using namespace vord55;

std::string d6(rt::LONG day) {
  return rt::format_picture("D6.", static_cast<double>(day));
}

std::string plain(double v) {
  return rt::plain_number(v);
}

// GLO:STRING and GLO:TAB_C get their values back when the calculation ends, however it ends.
class SavedGlobals {
 public:
  SavedGlobals() : string_(GLO_STRING.get()), tab_(GLO_TAB_C.get()) {}
  ~SavedGlobals() {
    GLO_STRING = string_;
    GLO_TAB_C = tab_;
  }
  SavedGlobals(const SavedGlobals&) = delete;
  SavedGlobals& operator=(const SavedGlobals&) = delete;

 private:
  rt::CString<251> string_;
  rt::String<20> tab_;
};

class RptoSalpro91 final : public SalproReport {
 public:
  std::string_view ProcedureKey() const override { return "Zel:RptO_salpro91"; }
  std::string_view ProcedureName() const override { return "ZEL:RPTO_SALPRO91"; }
  std::string_view Module() const override { return "ZELK060"; }

 private:
  static constexpr int kYieldEvery = 100;

  struct Period {
    std::string descripcion;
    rt::LONG f_ini = 0, f_fin = 0;
  };

  const bool web_ = kep55::web_host_mode();
  rt::String<10> LOC_PERIODO;
  rt::String<30> LOC_DESPRD;
  rt::LONG LOC_F_INI = 0, LOC_F_FIN = 0;
  rt::REAL LOC_HORAS = 0, LOC_NETO = 0, LOC_PROMEDIOMES = 0;
  rt::Decimal<11, 2> LOC_DEVENGA, LOC_DEDUCE;
  std::map<std::string, Period> QCPRL;  // the payroll periods met in this run
  rt::String<4> concept_;               // the average concept ("Zelk:CptoProm")
  rt::CString<11> date_picture_;        // "Sys:FormatFecha"
  rt::REAL divisor_ = 0;
  std::string employees_, rows_;  // the statements, kept for their refusals
  // Web mode: the result file's name.
  std::string result_;
  bool failed_ = false;  // a refused statement or a step of the result file

  int LogoControl() const override { return 10; }
  char LineSeparator() const override { return '|'; }
  bool Headless() const override { return web_; }

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:PERIODO", LOC_PERIODO);
    vars.bind_value("LOC:DESPRD", LOC_DESPRD);
    vars.bind_value("LOC:F_INI", LOC_F_INI);
    vars.bind_value("LOC:F_FIN", LOC_F_FIN);
    vars.bind_value("LOC:HORAS", LOC_HORAS);
    vars.bind_value("LOC:DEVENGA", LOC_DEVENGA);
    vars.bind_value("LOC:DEDUCE", LOC_DEDUCE);
    vars.bind_value("LOC:NETO", LOC_NETO);
  }

  void BindFilterNames(rt::Bindings& names) override {
    names.bind("GLO:E_D", &GLO_E_D);
    names.bind("GLO:E_H", &GLO_E_H);
    names.bind("glo:agrup_cpt_d", &GLO_AGRUP_CPT_D);
  }

  rt::data::Status OpenFiles() override {
    for (rt::data::RelationManager* r : {&Relate_ACU, &Relate_VSV}) {
      r->SetOpenRelated();
      if (rt::data::Status st = r->Open(); !st) return st;
    }
    // A log that cannot be opened is told when the run empties it; the report goes on.
    (void)Relate_RRU.Open();
    for (rt::data::FileManager* f : {&Access_NOM, &Access_CAD, &Access_CPR, &Access_CPT, &Access_EMP, &Access_TNM})
      if (rt::data::Status st = f->UseFile(); !st) return st;
    return {};
  }

  void CloseFiles() override {
    Relate_ACU.Close();
    Relate_VSV.Close();
    Relate_RRU.Close();
  }

  // ---- window mode ----

  void SetUp() override { Prepare(); }
  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string& order) override {
    filter = one_pass_filter();
    order.clear();
    return true;
  }
  void TakeRecord() override { Calculate(); }

  // ---- web mode: the whole run inside the opening ----

  rt::BYTE HeadlessRun(bool right_granted) override {
    // Called by the web host itself or through its window: nothing reaches the Display either way.
    rt::ui::ThreadDisplayScope quiet(MakeRunLogDisplay(), {});
    if (!right_granted) {
      AppendRunLog("El usuario " + kep55::KEP_USUARIO.get().clip() + " no tiene derecho a ejecutar Zel:RptO_salpro91");
      return rt::RequestCancelled;
    }
    std::string why;
    if (!WebResultFileName(result_, why)) {
      AppendRunLog(why);
      return rt::RequestCancelled;
    }
    if (AppliesSelection() && !IsBuiltSelection(GLO_FILTRADO.get().view())) {
      AppendRunLog(" Seleccion no valida: el texto de GLO:FILTRADO no lo armo el modulo; no se ejecuta");
      return rt::RequestCancelled;
    }
    kep55::KEP_DESTINO = "ARCHIVO";
    kep55::KEP_TMPFILE = result_;
    // Made beside its name and put in place only when whole, as every output file.
    if (recreate_empty(ASC4(), result_, Faults())) {
      LineBuilder heading(ASC4().record(), '|');
      for (const char* column : {"EMPLEADO", "DOCTO_IDENT", "NOMBRE_COMPLETO", "CONCEPTO", "DESCRIPCION_CONCEPTO",
                                 "PERIODO", "DES_PER", "FECHA_INICIAL", "FECHA_FINAL", "HORAS", "VALOR_DEVENGADO",
                                 "VALOR_DEDUCCION", "VALOR", "NOM_CCO", "NOM_OFI"})
        heading.text(column);
      WriteResult();
      Prepare();
      Calculate();
    }
    if (!failed_ && Faults().count() == 0 && finish_output(ASC4(), true, Faults())) return rt::RequestCompleted;
    DropResult();
    return rt::RequestCancelled;
  }

  // A call that gives no result leaves nothing of it: neither the partial file nor a result.
  void DropResult() {
    if (ASC4().is_open()) {
      const std::string partial = ASC4().name();
      ASC4().close();
      std::error_code ec;
      std::filesystem::remove(partial, ec);
    }
    if (Faults().count() == 0)
      kep55::record_output(kep55::OutputState::NotWritten, result_, "la llamada no dio un resultado completo");
  }

  bool AppliesSelection() const {
    return web_ && GLO_CLASIFICADO91.get().str() == "1" && !GLO_FILTRADO.get().clip().empty();
  }

  // A step of the result file; a failure is told (a run-log line) and the call gives no result.
  void ResultDone(const rt::data::Status& st) {
    if (st.ok()) return;
    failed_ = true;
    Faults().tell(result_, st);
  }
  void WriteResult() {
    if (!failed_) add_record(ASC4(), Faults());
  }

  // A statement the database refused: the run-log line in web mode (the call then gives no
  // result), the stop box with the statement in window mode.
  void Refused(const rt::data::Status& st, const std::string& statement) {
    if (!web_) {
      rt::ui::stop_box(refusal_text(st, rt::clip(statement), {RefusalText::Joined, false, {}}));
      return;
    }
    failed_ = true;
    AppendRunLog(" Error tabla EMP " + st.text + " " + st.driver_text + " " + rt::clip(statement));
  }
  bool RunStatement(rt::data::File& file, const std::string& statement) {
    if (!web_) return RunSql(file, statement, {RefusalText::Joined, false, {}});
    if (rt::data::Status st = file.set_sql(rt::clip(statement)); !st) {
      Refused(st, statement);
      return false;
    }
    return true;
  }
  void WalkFailed(rt::data::File& file, const std::string& statement) {
    if (web_) Refused({file.error_code(), file.error_text(), file.driver_error_text()}, statement);
  }

  // ---- both modes ----

  // The run log emptied and the grouping's lines loaded.
  void Prepare() {
    ResetRunLog();
    if (rt::data::Status st = LoadQCADL(); !st) Refused(st, GroupingStatement());
  }

  void Calculate() {
    concept_ = pasko::LEERVSV("Zelk:CptoProm", 0, "Concepto de Promedio", "Alfanumerico", "");
    pasko::LEERVSV("Zelk:Debug91", 0, "Debug Para el calculo Reporte", "Numerico", "0");
    // Read as the statements' date picture; the literals are the data layer's own, whatever it says.
    date_picture_ = pasko::LEERVSV("Sys:FormatFecha", 0, "Formato Fecha Mssql=@D12 Oracle=@D10", "Alfanumerica", "@D12");
    SavedGlobals saved;
    GLO_STRING = "RptO_salpro91";
    std::string tab = GLO_TAB_C.get().str();
    tab.replace(5, 4, rt::String<4>(concept_.clip()).str());
    GLO_TAB_C = tab;
    divisor_ = rt::parse_number(
                   rt::clip(pasko::VARCPTGEN(GLO_TAB_C.get().str().substr(5, 4), "No", "No", "Prs:DivisorACU")))
                   .value_or(0);
    AppendRunLog(" Imprime Zelk:CptoProm " + concept_.str() + " Prs:DivisorACU " + plain(divisor_) +
                 " GLO:TIPO_NOM91 " + GLO_TIPO_NOM91.get().str() + " GLO:CLASE_NOM91 " + GLO_CLASE_NOM91.get().str());
    if (divisor_ <= 0) divisor_ = 91;
    QCPRL.clear();
    employees_ = EmployeeStatement();
    AppendRunLog(" LOC:FILTRADO " + employees_);
    if (!RunStatement(Access_EMP, employees_)) return;
    rt::data::Step step;
    while ((step = Access_EMP.next()) == rt::data::Step::Row) {
      if (!web_ && !ProgressYield(kYieldEvery)) return;
      SetEmployeeName();
      const rt::LONG start = std::max(GLO_F_D.get(), EMP.F_ANTIGUEDAD);
      const rt::LONG end = GLO_F_H.get();
      if (web_ && !concept_.clip().empty())
        AverageSteps(start, end);
      else if (!DetailSteps(start, end))
        return;
    }
    if (step == rt::data::Step::Error) WalkFailed(Access_EMP, employees_);
  }

  std::string EmployeeStatement() const {
    const std::string blank = pasko::FNSQLFMT("");
    std::string s;
    if (web_ && !GLO_TIPO_NOM91.get().clip().empty() && !GLO_CLASE_NOM91.get().clip().empty())
      s = "SELECT * FROM EMP  WHERE  EMP.TIPO_NOM  >= " + pasko::FNSQLFMT(GLO_TIPO_NOM91.get().view()) +
          " AND EMP.CLASE_NOM <= " + pasko::FNSQLFMT(GLO_CLASE_NOM91.get().view()) + " AND EMP.ESTADO = " + blank;
    else
      s = "SELECT * FROM EMP  WHERE  EMP.EMPLEADO >= " + pasko::FNSQLFMT(GLO_E_D.get().view()) +
          " AND EMP.EMPLEADO <= " + pasko::FNSQLFMT(GLO_E_H.get().view()) + " AND EMP.ESTADO = " + blank;
    if (AppliesSelection()) s = rt::clip(s) + " AND " + GLO_FILTRADO.get().clip();
    return rt::clip(s) + " ORDER BY EMP.EMPLEADO";
  }

  // The employee's rows of the grouping between his dates, one detail each; false to stop.
  bool DetailSteps(rt::LONG start, rt::LONG end) {
    rows_ = " SELECT *  FROM ACU  WHERE  ACU.EMPLEADO = " + pasko::FNSQLFMT(EMP.EMPLEADO.view()) + " AND " +
            " ACU.F_P BETWEEN " + rt::data::date_literal(start) + " AND " + rt::data::date_literal(end) + " AND " +
            " ACU.CONCEPTO IN (SELECT CONCEPTO FROM CAD WHERE AGRUPACION = " +
            pasko::FNSQLFMT(GLO_AGRUP_CPT_D.get().view()) + ") " + " ORDER BY ACU.CONCEPTO,ACU.F_P";
    if (!RunStatement(Access_ACU, rows_)) return web_ || !Stopped();
    rt::data::Step step;
    while ((step = Access_ACU.next()) == rt::data::Step::Row) {
      if (!QCADL.find(ACU.CONCEPTO.view())) continue;
      ReadConcept();
      const Period* period = FindPeriod();
      if (!period) continue;
      LOC_PERIODO = ACU.ANO.clip() + "-" + ACU.MES.clip() + "-" + ACU.PERIODO.clip();
      LOC_DESPRD = period->descripcion;
      LOC_F_INI = period->f_ini;
      LOC_F_FIN = period->f_fin;
      LOC_HORAS = ACU.HORAS;
      LOC_DEVENGA = ACU.VALOR;
      LOC_DEDUCE = ACU.VALOR;
      LOC_NETO = ACU.VALOR;
      if (web_) {
        DetailLine(LineBuilder(ASC4().record(), '|'));
        WriteResult();
        continue;
      }
      if (!Print("?DETAIL1")) return false;
      AddExportRow();
      if (WritesLineFile()) {
        DetailLine(Line());
        AddLine();
      }
    }
    if (step == rt::data::Step::Error) WalkFailed(Access_ACU, rows_);
    return web_ || !Stopped();
  }

  // The row's payroll period, read once per run; nullptr when the calendar has none.
  const Period* FindPeriod() {
    const std::string key = ACU.TIPO_NOM.clip() + "|" + ACU.CLASE_NOM.clip() + "|" + ACU.ANO.clip() + "|" +
                            ACU.MES.clip() + "|" + ACU.PERIODO.clip();
    if (auto it = QCPRL.find(key); it != QCPRL.end()) return &it->second;
    Access_CPR.clear();
    CPR.TIPO_NOM = ACU.TIPO_NOM.clip();
    CPR.CLASE_NOM = ACU.CLASE_NOM.clip();
    CPR.ANO = ACU.ANO.clip();
    CPR.MES = ACU.MES.clip();
    CPR.PERIODO = ACU.PERIODO.clip();
    if (!Access_CPR.Fetch(CPR_CPRLLAVE)) return nullptr;
    return &QCPRL.emplace(key, Period{CPR.DESCRIPCION.clip(), CPR.F_INI, CPR.F_FIN}).first->second;
  }

  // The fields the detail line and the export row share, in their order.
  template <class Builder>
  Builder& RowFields(Builder& b) const {
    return b.text(ACU.EMPLEADO.view())
        .text(EMP.DOCTO_IDENT.view())
        .text(GLO_APENMB.get().view())
        .text(ACU.CONCEPTO.view())
        .text(CPT.DESCRIPCION.view())
        .text(LOC_PERIODO.view())
        .text(LOC_DESPRD.view())
        .date(LOC_F_INI)
        .date(LOC_F_FIN);
  }

  void DetailLine(LineBuilder&& line) {
    RowFields(line)
        .number("n-015", LOC_HORAS)
        .number("n-015", LOC_DEVENGA)
        .number("n-015", LOC_NETO)
        .number("n-015", LOC_DEDUCE);
  }

  // Web mode with an average concept: the employee's amount through O_SALPRO and the monthly
  // average, with the trace lines.
  void AverageSteps(rt::LONG start, rt::LONG end) {
    AppendRunLog(" ANTES O_SALPRO glo:agrup_cpt_d " + GLO_AGRUP_CPT_D.get().str() + " EMP:EMPLEADO " +
                 EMP.EMPLEADO.str() + " EMP:Tipo_Nom " + EMP.TIPO_NOM.str() + " EMP:Clase_Nom " + EMP.CLASE_NOM.str() +
                 " F_INI$ " + d6(start) + " F_FIN$ " + d6(end));
    Access_TNM.clear();
    TNM.TIPO_NOM = EMP.TIPO_NOM.view();
    if (!Access_TNM.Fetch(TNM_TNMLLAVE)) Access_TNM.clear();
    if (ASC4().is_open()) ResultDone(ASC4().close());
    AppendRunLog(" ANTES O_SALPRO TNM:TIPO_NOM " + TNM.TIPO_NOM.str() + " TNM:HRS_DIA " + plain(TNM.HRS_DIA));
    const rt::REAL amount = pasko::O_SALPRO(GLO_AGRUP_CPT_D.get().view(), EMP.EMPLEADO.view(), EMP.TIPO_NOM.view(),
                                            EMP.CLASE_NOM.view(), start, end, 0);
    if (!pasko::SalproLastRead()) failed_ = true;
    AppendRunLog(" DESPUES O_SALPRO PROMEDIO " + plain(amount) + " Prs:DivisorACU " + plain(divisor_));
    // Appended to, as the file was left: the lines written so far stay.
    if (!failed_ && Faults().count() == 0) ResultDone(ASC4().open_read_write());
    LOC_PROMEDIOMES = std::round(amount / divisor_ * 30);
    AppendRunLog(" LOC:PROMEDIOMES " + plain(LOC_PROMEDIOMES) + " PROMEDIO " + plain(amount) + " Prs:DivisorACU " +
                 plain(divisor_));
    SummaryLine("NETO A PAGAR", amount);
    SummaryLine("PROMEDIO MES", LOC_PROMEDIOMES);
  }

  void SummaryLine(const char* label, rt::REAL value) {
    LineBuilder line(ASC4().record(), '|');
    line.text(EMP.EMPLEADO.view()).text(EMP.DOCTO_IDENT.view()).text(GLO_APENMB.get().view()).text(label);
    for (int i = 0; i < 5; ++i) line.text("");
    line.text("0").text("0").text("0").plain(value).text("").text("");
    WriteResult();
  }

  void AddExportRow() {
    ExportQueues::Row row;
    RowFields(row).number(LOC_HORAS).number(ACU.VALOR);
    Export().AddExportRow(row);
  }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {
        {"EMPLEADO", "@s20"},   {"DOCUMENTO DE IDENTIDAD", "@s20"}, {"apenmb", "@S20"}, {"CONCEPTO", "@s4"},
        {"DESCRIPCION", "@s60"}, {"PERIODO", "@s10"},               {"DES_PER", "@s30"}, {"F_INI", "@D6."},
        {"F_FIN", "@D6."},       {"horas", "@n10.2"},               {"valor", "@n14.2"}};
    Export().FillExportColumns(columns, kSalproExportTitle);
  }
};

const ProcedureRegistration registration{"ZEL:RPTO_SALPRO91", [](std::string_view) { RptoSalpro91().Run(); }};

}  // namespace
}  // namespace zelk
