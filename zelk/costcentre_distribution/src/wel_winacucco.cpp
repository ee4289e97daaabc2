// WEL:WINACUCCO, "Por Conceptos y Centro de Costos": the report type, the payroll and the ranges
// of concepts, periods, cost centres and employees; "Informe" demands every range and calls the
// detailed, summarised or summary report by concept and cost centre.
#include <string>

#include "foska/foska.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "telvin/telvin.h"
#include "vord55/vord55.h"
#include "zelk/classification_window.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

constexpr const char* kInforme = "?BUTTON3";
constexpr int kConceptFrom = 11;  // the focus after the range check

const DialogSpec& winacucco_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Wel:WinAcuCco";
    s.procedure = "WEL:WINACUCCO";
    s.module = "ZELK046";
    s.control_names = {"?GLO:CLASE_NOM", "?CallLookup",   "?GLO:TIPO_NOM", "?glo:cpt_d", "?CallLookup:4",
                       "?glo:cpt_h",     "?CallLookup:5", "?glo:ano_d",    "?glo:mes_d", "?glo:prd_d",
                       "?CallLookup:2",  "?glo:ano_h",    "?glo:mes_h",    "?glo:Prd_h", "?CallLookup:3",
                       "?glo:ccosto_d",  "?Button10",     "?glo:Ccosto_h", "?Button11",  "?GLO:E_D",
                       "?CallLookup:6",  "?GLO:E_H",      "?CallLookup:7", "?Button3",   "?Close"};
    s.close_button = "?Close";
    s.relate_file = "CCO";
    s.use_files = {"EMP", "NOM", "CPR", "CPT", "TRC", "DTR", "DTS", "DTX"};
    s.lists[1] = telvin::NOM_SLCNOM;
    s.lists[2] = foska::FSK_SLCCPT;
    s.lists[3] = foska::FSK_SLCCPT;
    s.lists[4] = telvin::NOM_SLCCPR1;
    s.lists[5] = telvin::NOM_SLCCPR1;
    s.lists[6] = foska::FSK_SLCEMPN;
    s.lists[7] = foska::FSK_SLCEMPN;

    AddPayrollLookup(s, "?CallLookup", 1);
    // After a lower bound, an upper one below it (an empty one among them) is raised to it; only
    // an empty last year takes the whole first period.
    AddCodeRangeLookups(s, "GLO:CPT_D", "?CallLookup:4", "GLO:CPT_H", "?CallLookup:5", 2, "CPT",
                        "CPT:CPTLLAVE", "CPT:CONCEPTO", RangeRule::When::ToNotAbove);
    AddPeriodLookups(s, "?CallLookup:2", "?CallLookup:3", 4);
    AddCostCentreLookups(s, "?Button10", "?Button11");
    AddCodeRangeLookups(s, "GLO:E_D", "?CallLookup:6", "GLO:E_H", "?CallLookup:7", 6, "EMP", "EMP:EMPLLAVE",
                        "EMP:EMPLEADO", RangeRule::When::ToNotAbove);
    return s;
  }();
  return form;
}

// The report type picks the report, compared exactly; any other type runs nothing.
const Router& informe_router() {
  static const Router r{.button = kInforme,
                        .routes = {{{{"GLO:TIPO_INF", "Detallado"}}, "WEL:RPTACUCCOD"},
                                   {{{"GLO:TIPO_INF", "Resumido"}}, "WEL:RPTACUCCOR"},
                                   {{{"GLO:TIPO_INF", "Sumario"}}, "WEL:RPTACUCCOS"}}};
  return r;
}

bool blank(std::string_view v) {
  return rt::compare_padded(v, "") <= 0;
}

class WINACUCCOManager final : public ClassificationWindow {
 public:
  WINACUCCOManager(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars)
      : ClassificationWindow(window, form, vars, "APE") {}

  int TakeAccepted() override {
    const int rv = ClassificationWindow::TakeAccepted();
    if (field() != 0 && field() == window()->number(kInforme)) {
      if (!RangesFilled()) {
        Message(rt::ui::MessageBox{"Debe indicar Campos de Pantalla", "Advertencia",
                                   rt::ui::Icon::Information, rt::ui::ButtonOk});
        window()->select(kConceptFrom);
        return rt::Level::Notify;
      }
      window()->display();
      RouteReport(informe_router());
    }
    return rv;
  }

 protected:
  // "Detallado" at every opening; the other values stay as the last window or report left them.
  void PrimeWindow() override {
    GLO_TIPO_INF = "Detallado";
    ClassificationWindow::PrimeWindow();
  }

 private:
  // Every range is filled in; the payroll may be left blank.
  static bool RangesFilled() {
    using vord55::GLO_E_D, vord55::GLO_E_H;
    for (const std::string& v : {GLO_CCOSTO_D.get().str(), GLO_CCOSTO_H.get().str(), GLO_CPT_D.get().str(),
                                 GLO_CPT_H.get().str(), GLO_E_D.get().str(), GLO_E_H.get().str()})
      if (blank(v)) return false;
    return !blank(GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str()) &&
           !blank(GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str());
  }
};

const ProcedureRegistration registration{"WEL:WINACUCCO", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<WINACUCCOManager>(winacucco_form(), vars);
                                         }};

}  // namespace
}  // namespace zelk
