// ZELK:WINPROMEDIO, "Cálculo de Salarios Promedios": the grouping whose values are averaged, the
// grouping whose hours divide them or a fixed denominator, the retired employees, the payroll, the
// employee and period ranges. "Informe" checks the six values, lets the user choose the
// classification, builds the selection and runs ZELK:RPTPROMEDIO under the run log.
#include <string>
#include <tuple>

#include "foska/foska.h"
#include "pasko/pasko.h"
#include "rt/text.h"
#include "telvin/telvin.h"
#include "vord55/tables_work.h"
#include "vord55/vord55.h"
#include "zelk/average_salary.h"
#include "zelk/classification.h"
#include "zelk/classification_filter.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"
#include "zelk/run_log.h"

namespace zelk {
namespace {

using namespace vord55;

// Controls by their numbers in the layout.
constexpr int kDenominadorPrompt = 14, kDenominador = 15;
constexpr const char* kHoursEntry = "?GLO:AGRUPA_HR";
constexpr const char* kHoursButton = "?CALLLOOKUP:5";
constexpr const char* kFirstYear = "?GLO:ANO_D";
constexpr const char* kFirstButton = "?CALLLOOKUP:2";
constexpr const char* kLastYear = "?GLO:ANO_H";
constexpr const char* kLastButton = "?CALLLOOKUP:3";
constexpr const char* kBar = "?GLO:TREG";
constexpr const char* kInforme = "?BUTTON4";

const DialogSpec& winpromedio_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Zelk:WinPromedio";
    s.procedure = "ZELK:WINPROMEDIO";
    s.module = "ZELK101";
    s.control_names = {"?glo:agrupa",   "?CallLookup:4",  "?glo:agrupa_hr", "?CallLookup:5", "?glo:denomina",
                       "?GLO:TIPO_NOM", "?GLO:CLASE_NOM", "?CallLookup",    "?GLO:E_D",      "?CallLookup:6",
                       "?GLO:E_H",      "?CallLookup:7",  "?glo:ano_d",     "?glo:mes_d",    "?glo:prd_d",
                       "?CallLookup:2", "?glo:ano_h",     "?glo:mes_h",     "?glo:Prd_h",    "?CallLookup:3",
                       "?Button4",      "?Close"};
    s.close_button = "?CLOSE";
    s.relate_file = "ACU";
    s.use_files = {"AGR", "ARE", "CCF", "DPT", "REL", "VSV", "NOM", "AGC", "EMP", "CAD",
                   "CPT", "OFI", "CCO", "WAD", "DTS", "DTX", "TRC", "RSI", "PLT", "CPR"};
    s.lists[1] = s.lists[2] = foska::FSK_BRWAGC;
    s.lists[3] = telvin::NOM_SLCNOM;
    s.lists[4] = s.lists[5] = foska::FSK_SLCEMPN;
    s.lists[6] = s.lists[7] = telvin::NOM_SLCCPR1;
    for (auto [entry, button] :
         {std::pair{"?GLO:AGRUPA", "?CALLLOOKUP:4"}, std::pair{kHoursEntry, kHoursButton}})
      s.file_lookups.push_back({.entry = entry,
                                .button = button,
                                .list = 1,
                                .file = "AGC",
                                .key = "AGC:AGCLLAVE",
                                .key_field = "AGC:AGRUPACION"});
    AddPayrollLookup(s, "?CALLLOOKUP", 3);
    // A last employee below the first one takes the first one.
    s.file_lookups.push_back({.entry = "?GLO:E_D",
                              .button = "?CALLLOOKUP:6",
                              .list = 4,
                              .file = "EMP",
                              .key = "EMP:EMPLLAVE",
                              .key_field = "EMP:EMPLEADO",
                              .range = RangeRule{RangeRule::When::ToNotAbove, {{"GLO:E_H", "GLO:E_D"}}}});
    s.file_lookups.push_back({.entry = "?GLO:E_H",
                              .button = "?CALLLOOKUP:7",
                              .list = 4,
                              .file = "EMP",
                              .key = "EMP:EMPLLAVE",
                              .key_field = "EMP:EMPLEADO"});
    // The periods of the window's payroll: the year looked up, month and period from the row.
    for (auto [year, button, mes, prd] : {std::tuple{kFirstYear, kFirstButton, "GLO:MES_D", "GLO:PRD_D"},
                                          std::tuple{kLastYear, kLastButton, "GLO:MES_H", "GLO:PRD_H"}})
      s.file_lookups.push_back({.entry = year,
                                .button = button,
                                .list = 6,
                                .file = "CPR",
                                .key = "CPR:CPRLLAVE",
                                .key_field = "CPR:ANO",
                                .dependents = {{mes, "CPR:MES"}, {prd, "CPR:PERIODO"}}});
    return s;
  }();
  return form;
}

class WinPromedio final : public DialogManager {
 public:
  using DialogManager::DialogManager;

  int Init() override {
    const int level = DialogManager::Init();
    if (level != rt::Level::GoOn || !no_calendar_) return level;
    Message(rt::ui::MessageBox{"Revise Calendarios ", "Atencion", rt::ui::Icon::None, rt::ui::ButtonOk});
    return rt::Level::Fatal;
  }

  int TakeAccepted() override {
    const int n = field();
    const rt::ui::Window& w = *window();
    const bool first = n != 0 && (n == w.number(kFirstYear) || n == w.number(kFirstButton));
    const bool last = n != 0 && (n == w.number(kLastYear) || n == w.number(kLastButton));
    if (first || last) {
      CPR.TIPO_NOM = GLO_TIPO_NOM.get().view();
      CPR.CLASE_NOM = GLO_CLASE_NOM.get().view();
    }
    const int rv = DialogManager::TakeAccepted();
    if (n == 0 || rv == rt::Level::Notify) return rv;
    if (first) FirstPeriodTaken();
    if (last) {
      GLO_F_H = CPR.F_FIN;
      window()->display();
    }
    if (n == w.number(kHoursEntry) || n == w.number(kHoursButton)) DenominatorRule();
    if (n == w.number(kInforme)) Informe();
    return rv;
  }

  int Kill() override {
    GLO_QCAD.free();
    GLO_QCPR.free();
    return DialogManager::Kill();
  }

 protected:
  int OpenFiles() override {
    if (int level = DialogManager::OpenFiles(); level != rt::Level::GoOn) return level;
    // The run log stays open while the window is; a log that cannot be opened is told when a
    // run writes into it.
    (void)Relate_RRU.Open();
    return rt::Level::GoOn;
  }
  void CloseFiles() override {
    Relate_RRU.Close();
    DialogManager::CloseFiles();
  }

  // The groupings' lines and the calendar; the selector starts from its defaults.
  void PrimeWindow() override {
    pasko::O_CARGARCAD();
    pasko::O_CARGARCPR();
    no_calendar_ = GLO_QCPR.records() == 0;
    if (!no_calendar_) GLO_QCL.free();
  }

 private:
  // The first period's end date, and a last period earlier in year, month and period alike
  // becomes the first one.
  void FirstPeriodTaken() {
    GLO_F_D = CPR.F_INI;
    auto below = [](const auto& h, const auto& d) {
      return rt::compare_padded(h.get().view(), d.get().view()) < 0;
    };
    if (below(GLO_ANO_H, GLO_ANO_D) && below(GLO_MES_H, GLO_MES_D) && below(GLO_PRD_H, GLO_PRD_D)) {
      GLO_ANO_H = GLO_ANO_D.get();
      GLO_MES_H = GLO_MES_D.get();
      GLO_PRD_H = GLO_PRD_D.get();
      GLO_F_H = CPR.F_FIN;
    }
    window()->display();
  }

  // A denominator is asked for only while no hours grouping is given.
  void DenominatorRule() {
    rt::ui::Window& w = *window();
    w.unhide(kDenominadorPrompt, kDenominador);
    if (!GLO_AGRUPA_HR.get().clip().empty()) {
      GLO_DENOMINA = 0;
      w.hide(kDenominadorPrompt, kDenominador);
    }
    w.display();
  }

  void Informe() {
    Update();
    const int failed =
        ValidateAverageSalary({GLO_AGRUPA.get().str(), GLO_AGRUPA_HR.get().str(), GLO_E_D.get().str(),
                               GLO_E_H.get().str(), GLO_DENOMINA.get(), GLO_F_D.get(), GLO_F_H.get()});
    if (failed != 0) {
      Message(rt::ui::MessageBox{"Diligencie Campos de la Pantalla ", "Revise " + std::to_string(failed),
                                 rt::ui::Icon::None, rt::ui::ButtonOk});
      return;
    }
    window()->display();
    RunAverages();
    GLO_TREG = 0;
    window()->display();
  }

  void RunAverages() {
    KeepClassificationsOf("EMP");
    rt::GLOBALREQUEST = 0;
    call_procedure("ZELK:WINCLA", "EMP");
    if (rt::GLOBALRESPONSE.get() != rt::RequestCompleted) {
      GLO_QCL.free();
      return;
    }
    if (!BuildClassificationFilter(FilterForm::AverageSalary)) return;
    (void)pasko::ODRIVERPEGAR("");  // asked once per run, as the calculation always did; not used
    ProgressBarFollower bar(*window(), window()->number(kBar));
    RunReportWithLog(window()->id(), "Para el proceso de Generación de Promedio Zelk:WinPromedio ",
                     [] { call_procedure("ZELK:RPTPROMEDIO"); });
  }

  bool no_calendar_ = false;
};

const ProcedureRegistration registration{"ZELK:WINPROMEDIO", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<WinPromedio>(winpromedio_form(), vars);
                                         }};

}  // namespace
}  // namespace zelk
