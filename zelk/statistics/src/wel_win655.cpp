// WEL:WIN655, "Resumen Anual de Conceptos": a range of months and of concepts, the report type and
// "Clasificado ?". "Informe" starts from the default classification fields every time, lets the
// user choose them in ZELK:WINCLA when asked, builds the condition and order, and calls the
// detailed or the summary report on the window's thread.
#include <string>

#include "foska/foska.h"
#include "rt/date.h"
#include "rt/picture.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/classification_filter.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

// The control that gets the focus back whenever Informe stops before a report.
constexpr const char* kAnoD = "?GLO:ANO_D";
constexpr const char* kInforme = "?BUTTON2";

// Built on the first call and shared by later runs, so it holds nothing that depends on one run.
const DialogSpec& win655_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:win655";
    s.procedure = "WEL:WIN655";
    s.module = "ZELK058";
    s.control_names = {"?glo:ano_d",  "?glo:mes_d", "?glo:ano_h",    "?glo:mes_h", "?glo:cpt_d",
                       "?CallLookup", "?glo:cpt_h", "?CallLookup:2", "?Button2",   "?Cancel"};
    s.close_button = "?CANCEL";
    s.use_files = {"CPT", "WDUM"};
    s.lists[1] = foska::FSK_SLCCPT;
    s.lists[2] = foska::FSK_SLCCPT;
    // A last concept below the first one (or none) takes the first one.
    s.file_lookups.push_back({.entry = "?GLO:CPT_D",
                              .button = "?CALLLOOKUP",
                              .list = 1,
                              .file = "CPT",
                              .key = "CPT:CPTLLAVE",
                              .key_field = "CPT:CONCEPTO",
                              .range = RangeRule{RangeRule::When::ToNotAbove, {{"GLO:CPT_H", "GLO:CPT_D"}}}});
    // Without a range rule: a last concept chosen here does not alter the first one.
    s.file_lookups.push_back({.entry = "?GLO:CPT_H",
                              .button = "?CALLLOOKUP:2",
                              .list = 2,
                              .file = "CPT",
                              .key = "CPT:CPTLLAVE",
                              .key_field = "CPT:CONCEPTO"});
    return s;
  }();
  return form;
}

const Router& report_router() {
  // "D" in GLO:DET_SUM leads to the detailed report. The second route has no condition and takes
  // the remaining values, so it has to stay last.
  static const Router r{.button = kInforme,
                        .routes = {{{{"GLO:DET_SUM", "D"}}, "WEL:ACU655DR"}, {{}, "WEL:ACU655R"}}};
  return r;
}

// PrimeWindow fills in the starting values, and the report button leads to Informe, which checks
// the fields, prepares the classification and calls the report. Each step that fails returns to
// the window with the focus on the first year.
class Win655Manager final : public DialogManager {
 public:
  Win655Manager(rt::ui::Window& w, const DialogSpec& form, const rt::Bindings* vars, rt::BYTE& clasifica)
      : DialogManager(w, form, vars), LOC_CLASIFICA(clasifica) {}

  int TakeAccepted() override {
    // The report runs before the base class handles the button. The test for 0 keeps an event
    // without a control from being compared with the button's number.
    if (field() != 0 && field() == window()->number(kInforme)) Informe();
    return DialogManager::TakeAccepted();
  }

 protected:
  // The current year, January to the current month, the summary; classified when a company level
  // is set.
  void PrimeWindow() override {
    LOC_CLASIFICA = vord55::GLO_TRCINDICECIA.get().clip().empty() ? 0 : 1;
    GLO_DET_SUM = "S";
    const rt::LONG today = rt::today();
    const int year = rt::year_of(today), month = rt::month_of(today);
    GLO_ANO_D = std::to_string(year);
    GLO_ANO_H = std::to_string(year);
    // Months are two characters with a leading space, so that text order is month order: " 9"
    // sorts before "10". The picture below gives the same form, such as " 3" for March.
    GLO_MES_D = " 1";
    GLO_MES_H = rt::format_picture("n_2", month);
    window()->display();
  }

 private:
  void Informe() {
    // Stores the typed values first, since the checks below and the router read the globals and
    // not the controls.
    Update();
    for (const auto* g : {&GLO_ANO_D, &GLO_ANO_H, &GLO_CPT_D, &GLO_CPT_H})
      if (g->get().clip().empty()) return Incomplete();
    for (const auto* g : {&GLO_MES_D, &GLO_MES_H})
      if (g->get().clip().empty()) return Incomplete();
    // These globals outlive the window; without clearing them a second Informe would start from
    // the fields, condition and order of the first.
    vord55::GLO_QCL.free();
    vord55::GLO_FILTRADO = "";
    vord55::GLO_ORDEN = "";
    if (LOC_CLASIFICA == 1) {
      rt::GLOBALREQUEST = 0;
      call_procedure("ZELK:WINCLA", "ACU");
      // A response other than completed counts as no choice. The fields are freed again below, so
      // a half-made selection does not stay behind.
      if (rt::GLOBALRESPONSE.get() != rt::RequestCompleted) {
        Message(rt::ui::MessageBox{"Indico Clasificado ", "No selecciono clasificacion",
                                   rt::ui::Icon::Information, rt::ui::ButtonOk});
        window()->select(window()->number(kAnoD));
        vord55::GLO_QCL.free();
        return;
      }
    }
    // Runs with or without classification; when none was asked for, GLO_QCL is still empty at this
    // point. On false the report is not called.
    if (!BuildClassificationFilter(FilterForm::AccumulatedValues)) {
      window()->select(window()->number(kAnoD));
      return;
    }
    RouteReport(report_router());
  }

  void Incomplete() {
    Message(rt::ui::MessageBox{"Diligencie campos de Pantalla", "Atencion", rt::ui::Icon::Information,
                               rt::ui::ButtonOk});
    window()->select(window()->number(kAnoD));
  }

  // Refers to the variable of the registration below, the same one that is bound as LOC:CLASIFICA,
  // so the window's control and this class share one value.
  rt::BYTE& LOC_CLASIFICA;
};

const ProcedureRegistration registration{"WEL:WIN655", [](std::string_view) {
                                           // Declared before the dialog runs and alive until it
                                           // returns, which the reference in Win655Manager and the
                                           // binding both need.
                                           rt::BYTE clasifica = 0;
                                           rt::Bindings vars;
                                           vars.bind_value("LOC:CLASIFICA", clasifica);
                                           RunDialog<Win655Manager>(win655_form(), vars, clasifica);
                                         }};

}  // namespace
}  // namespace zelk
