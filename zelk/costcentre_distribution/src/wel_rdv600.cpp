// WEL:RDV600, "Distribucion de Centros de Costo": an optional concept grouping, the report type
// and classification, the payroll, the cost-centre and period ranges; "Informe" demands a grouping
// code when the grouping is ticked and calls one of the eight distribution reports.
#include <string>

#include "foska/foska.h"
#include "telvin/telvin.h"
#include "vord55/vord55.h"
#include "zelk/classification_window.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

constexpr const char* kInforme = "?BUTTON6";
constexpr int kGroupingCheck = 1;
constexpr int kGroupingEntry = 3;
constexpr int kClasifInf = 7;

const DialogSpec& rdv600_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:RDV600";
    s.procedure = "WEL:RDV600";
    s.module = "ZELK075";
    s.control_names = {"?glo:agrup_cpt_d", "?CallLookAgr",  "?GLO:TIPO_NOM", "?GLO:CLASE_NOM",
                       "?CallLookNmn",     "?glo:ccosto_d", "?Button7",      "?glo:Ccosto_h",
                       "?Button8",         "?glo:ano_d",    "?glo:mes_d",    "?glo:prd_d",
                       "?CallLookPrdIni",  "?glo:ano_h",    "?glo:mes_h",    "?glo:Prd_h",
                       "?CallLookPrdFnl",  "?Button6",      "?Close"};
    s.close_button = "?Close";
    s.relate_file = "AGC";
    // The cost-centre entries read the code tables: DTS and DTX are opened with the others.
    s.use_files = {"CCO", "CPR", "NOM", "DTS", "DTX"};
    s.lists[1] = foska::FSK_BRWAGC;
    s.lists[2] = telvin::NOM_SLCNOM;
    s.lists[3] = telvin::NOM_SLCCPR1;
    s.lists[4] = telvin::NOM_SLCCPR1;

    AddGroupingLookup(s, "?CALLLOOKAGR", 1);
    AddPayrollLookup(s, "?CallLookNmn", 2);
    AddCostCentreLookups(s, "?Button7", "?Button8");
    AddPeriodLookups(s, "?CallLookPrdIni", "?CallLookPrdFnl", 3);
    s.toggles.push_back({kGroupingCheck, {2, 3, 4}, {"0"}});
    return s;
  }();
  return form;
}

// Type, grouping and classification pick the report, compared exactly; the grouping flag is
// tested for 1 and for 0, so any other value runs nothing.
const Router& informe_router() {
  static const Router r = [] {
    struct Pick {
      const char* agrupa;
      bool by_period;
      const char *completo, *otro;
    };
    const Pick picks[] = {{"1", true, "WEL:RDV671R", "WEL:RDV675R"},
                          {"1", false, "WEL:RDV672R", "WEL:RDV676R"},
                          {"0", true, "WEL:RDV673R", "WEL:RDV677R"},
                          {"0", false, "WEL:RDV674R", "WEL:RDV678R"}};
    Router router{.button = kInforme};
    for (bool completo : {true, false})
      for (const Pick& p : picks) {
        std::vector<Preset> when = {{"GLO:IND_AGRUPA", p.agrupa}};
        if (completo) when.push_back({"GLO:TIPO_INFOR", "Completo"});
        if (p.by_period) when.push_back({"GLO:CLASIF_INF", "Periodo"});
        router.routes.push_back({when, completo ? p.completo : p.otro});
      }
    return router;
  }();
  return r;
}

class RDV600Manager final : public ClassificationWindow {
 public:
  RDV600Manager(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars)
      : ClassificationWindow(window, form, vars, "EMP") {}

  int TakeAccepted() override { return TakeAcceptedGroupedRoute(kGroupingEntry, informe_router()); }

 protected:
  // At every opening: with grouping, "Periodo" and "Completo"; the ranges stay as the last window
  // left them.
  void PrimeWindow() override {
    GLO_IND_AGRUPA = 1;
    window()->set_items(kClasifInf, "Periodo|Ccosto");
    GLO_CLASIF_INF = "Periodo";
    GLO_TIPO_INFOR = "Completo";
    ClassificationWindow::PrimeWindow();
  }
};

const ProcedureRegistration registration{"WEL:RDV600", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<RDV600Manager>(rdv600_form(), vars);
                                         }};

}  // namespace
}  // namespace zelk
