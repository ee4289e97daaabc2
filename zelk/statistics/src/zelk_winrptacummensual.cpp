// ZELK:WINRPTACUMMENSUAL, "Reporte Estadistico de Acumulados Mensual": the cut-off month picked in
// a calendar, the number of months, the employee range and "Ultimo contrato Vigente ?".
// "&Informe" takes the calendar dates of the months, lets the user choose the classification
// (one at least) and runs ZELK:RPTACUMENSUAL under the run log.
#include <string>

#include "foska/foska.h"
#include "kep55/kep55.h"
#include "pasko/pasko.h"
#include "rt/date.h"
#include "rt/number.h"
#include "rt/picture.h"
#include "vord55/tables_work.h"
#include "vord55/vord55.h"
#include "zelk/classification.h"
#include "zelk/classification_filter.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/monthly_statistics.h"
#include "zelk/procedures.h"
#include "zelk/run_log.h"

namespace zelk {
namespace {

using namespace vord55;

constexpr const char* kMonths = "?GLO:NROMESES";
constexpr const char* kCalendar = "?BUTTON4";
constexpr const char* kFirstEmployeeButton = "?CALLLOOKUP";
constexpr const char* kInforme = "?OKBUTTON";

// The spec is built once, on the first call, and the same object is handed out by reference from
// then on. Anything that differs between two openings of the window has to live in the manager,
// not here.
const DialogSpec& winrptacummensual_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Zelk:WinRptAcumMensual";
    s.procedure = "ZELK:WINRPTACUMMENSUAL";
    s.module = "ZELK102";
    s.control_names = {"?GLO:ANOFIN", "?GLO:MESFIN",   "?Button4",  "?GLO:E_D",      "?CallLookup",
                       "?GLO:E_H",    "?CallLookup:2", "?OkButton", "?GLO:NROMESES", "?CancelButton"};
    s.close_button = "?CANCELBUTTON";
    s.resizer = false;
    s.relate_file = "VSV";
    // The report's accumulation describes its values from the code and structure tables.
    s.use_files = {"AGC", "ARE", "BCO", "CTB", "DPT", "REL",  "TUR", "WDUM", "WQBS", "EMP",
                   "CCO", "BCU", "DTR", "NOM", "OFI", "DTS",  "RSI", "BCT",  "TRC",  "DTX",
                   "HSL", "CAD", "CPT", "TNM", "CNM", "EMPM", "CPR", "CCF"};
    // The .list numbers in the two lookups below refer to these slots. Both slots hold the same
    // employee selector, so the two buttons open the same kind of list.
    s.lists[1] = s.lists[2] = foska::FSK_SLCEMP;
    s.file_lookups.push_back({.entry = "?GLO:E_D",
                              .button = kFirstEmployeeButton,
                              .list = 1,
                              .file = "EMP",
                              .key = "EMP:EMPLLAVE",
                              .key_field = "EMP:EMPLEADO"});
    // Neither lookup carries a range rule. The only link between the two employees is the copy
    // made in TakeAccepted.
    s.file_lookups.push_back({.entry = "?GLO:E_H",
                              .button = "?CALLLOOKUP:2",
                              .list = 2,
                              .file = "EMP",
                              .key = "EMP:EMPLLAVE",
                              .key_field = "EMP:EMPLEADO"});
    return s;
  }();
  return form;
}

// The calendar and the month count both lead to ComputeFirstMonth. The report button checks the
// input again and then goes through dates, classification, filter and report, and the first step
// that fails ends the run. The steps pass their values through the GLO_ globals, so their order
// matters.
class WinRptAcumMensual final : public DialogManager {
 public:
  WinRptAcumMensual(rt::ui::Window& w, const DialogSpec& form, const rt::Bindings* vars, rt::BYTE& debug)
      : DialogManager(w, form, vars), LOC_DEBUG(debug) {}

  // The base class handles the control first and its result is returned unchanged, whatever the
  // branches below do. Field 0 leaves early and is never compared with a control number.
  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    const int n = field();
    if (n == 0) return rv;
    const rt::ui::Window& w = *window();
    if (n == w.number(kCalendar)) Calendar();
    // Only the button copies the first employee to the last, and only into a blank last employee;
    // one already given is kept.
    if (n == w.number(kFirstEmployeeButton) && GLO_E_H.get().clip().empty()) {
      GLO_E_H = GLO_E_D.get();
      window()->display();
    }
    // MonthsAccepted shows its own box on a bad count, so the first month is recomputed only for a
    // count within the limits.
    if (n == w.number(kMonths) && MonthsAccepted()) {
      ComputeFirstMonth();
      window()->display();
    }
    if (n == w.number(kInforme)) Informe();
    return rv;
  }

 protected:
  int OpenFiles() override {
    if (int level = DialogManager::OpenFiles(); level != rt::Level::GoOn) return level;
    (void)Relate_RRU.Open();  // a log that cannot be opened is told when a run writes into it
    return rt::Level::GoOn;
  }
  // Closes in the reverse order of OpenFiles.
  void CloseFiles() override {
    Relate_RRU.Close();
    DialogManager::CloseFiles();
  }

  // The trace level, and thirteen months; every other value is what the last run left.
  void PrimeWindow() override {
    // The setting arrives as text. Text that does not parse as a number counts as 0, which
    // ComputePeriodDates later receives as false.
    const std::string level = pasko::LEERVSV(
        "Zelf:RptAcuMensual", 0, "Visualizar Generacion de Informes Acumulado Mensual", "Numerica", "0");
    LOC_DEBUG = static_cast<rt::BYTE>(rt::parse_number(rt::clip(level)).value_or(0));
    GLO_NROMESES = 13;
    window()->display();
  }

 private:
  void Calendar() {
    Update();
    // A calendar closed without a date leaves the cut-off as it was.
    const rt::LONG d = kep55::O_CALENDAR();
    if (d <= 0) return;
    // Year and month are kept as zero-filled text: March is stored as "03", not "3".
    GLO_ANOFIN = rt::format_picture("n04", static_cast<double>(rt::year_of(d)));
    GLO_MESFIN = rt::format_picture("n02", static_cast<double>(rt::month_of(d)));
    ComputeFirstMonth();
    window()->display();
  }

  // The months the columns hold: 1 to 13; otherwise a box and the focus back.
  bool MonthsAccepted() {
    // With 14 the first text is shown, with 0 the second. The rejected value stays in
    // GLO_NROMESES. The text spells out 13, so a change of kMonthColumns needs the text changed
    // too.
    const long months = GLO_NROMESES.get();
    if (months >= 1 && months <= kMonthColumns) return true;
    Message(rt::ui::MessageBox{months > kMonthColumns ? "Numero de meses mayor de 13, excede del limite"
                                                      : "Numero de meses menor de 1",
                               "Por favor cambiar", rt::ui::Icon::Information, rt::ui::ButtonOk});
    window()->select(window()->number(kMonths));
    return false;
  }

  void Informe() {
    Update();
    // Checked again because a count refused earlier is still in the variable, and the button can
    // be pressed without touching that field.
    if (!MonthsAccepted()) return;
    if (GLO_ANOFIN.get().clip().empty() || GLO_MESINI.get().clip().empty()) {
      Message(rt::ui::MessageBox{"Falta llenar el periodo de corte", "Por Revise", rt::ui::Icon::Information,
                                 rt::ui::ButtonOk});
      window()->select(window()->number(kMonths));
      return;
    }
    RunMonthlyStatistics();
  }

  void RunMonthlyStatistics() {
    if (!ComputePeriodDates(LOC_DEBUG != 0)) return;
    GLO_FILTRADO = "";
    // This comes before the selector opens, because ZELK:WINCLA fills in its defaults only when
    // GLO_QCL is empty and otherwise shows the entries it finds.
    KeepClassificationsOf("EMP");
    rt::GLOBALREQUEST = 0;
    call_procedure("ZELK:WINCLA", "EMP");
    // "Continuar" in ZELK:WINCLA answers RequestCompleted; any other response ends the run.
    // GLO_QCL is not freed here, unlike in ZELK:WINPROMEDIO.
    if (rt::GLOBALRESPONSE.get() != rt::RequestCompleted) {
      Message(rt::ui::MessageBox{"Proceso Cancelado", "Atencion", rt::ui::Icon::Question, rt::ui::ButtonOk});
      return;
    }
    GLO_FILTRADO = "";
    GLO_ORDEN = "";
    // The count is tested after the filter is built, so it must start at zero; one left from an
    // earlier run could let a run without classification pass.
    GLO_NRO_CLASIF = 0;
    if (!BuildClassificationFilter(FilterForm::MonthlyStatistics)) return;
    // ZELK:WINCLA only warns when nothing is classified and still answers completed, so this
    // report has to refuse the case itself.
    if (GLO_NRO_CLASIF.get() == 0) {
      Message(rt::ui::MessageBox{"Este proceso necesita alguna Clasificacion, Por lo tanto Proceso Cancelado",
                                 "Atencion", rt::ui::Icon::Question, rt::ui::ButtonOk});
      return;
    }
    RunReportWithLog(window()->id(),
                     "Para el Proceso Zelk:RptAcuMensual - Informes Acumulado mensual - Zelk:RptAcuMensual ",
                     [] { call_procedure("ZELK:RPTACUMENSUAL"); });
  }

  // A reference to the caller's variable, which must outlive the manager.
  rt::BYTE& LOC_DEBUG;
};

const ProcedureRegistration registration{"ZELK:WINRPTACUMMENSUAL", [](std::string_view) {
                                           // The byte is declared here so that the binding
                                           // LOC:DEBUG and the manager share one variable: the
                                           // level read in PrimeWindow is seen through both. The
                                           // prefix argument is ignored.
                                           rt::BYTE debug = 0;
                                           rt::Bindings vars;
                                           vars.bind_value("LOC:DEBUG", debug);
                                           RunDialog<WinRptAcumMensual>(winrptacummensual_form(), vars,
                                                                        debug);
                                         }};

}  // namespace
}  // namespace zelk
