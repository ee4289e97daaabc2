// WEL:ACU672, "Historicos por Centros de Costo": the periodic or monthly history, with or without a
// concept grouping, by period or by cost centre, detailed or summarised; the payroll, the
// cost-centre range through the "Ccosto" code table and the period range. "Informe" checks only
// that a grouping is given when one is asked for, then calls one of sixteen reports; the window
// stays open for the next.
#include <string>

#include "foska/foska.h"
#include "rt/text.h"
#include "rt/ui/display.h"
#include "telvin/telvin.h"
#include "vord55/globals.h"
#include "zelk/classification_window.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

// Control numbers of the layout.
constexpr int kIndAgrupa = 1;
constexpr int kGroupingEntry = 3;
constexpr int kOrigenInf = 5;
constexpr int kTipoInf = 6;
constexpr int kClasifInf = 7;
constexpr int kPrdD = 25;
constexpr int kPrdH = 29;
constexpr const char* kInforme = "?Button6";

const DialogSpec& acu672_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:acu672";
    s.procedure = "WEL:ACU672";
    s.module = "ZELK029";
    s.control_names = {"?glo:agrup_cpt_d", "?CallLookup",   "?GLO:TIPO_NOM", "?GLO:CLASE_NOM",
                       "?CallLookup:6",    "?glo:ccosto_d", "?Button7",      "?glo:Ccosto_h",
                       "?Button8",         "?glo:ano_d",    "?glo:mes_d",    "?glo:prd_d",
                       "?CallLookup:4",    "?glo:ano_h",    "?glo:mes_h",    "?glo:Prd_h",
                       "?CallLookup:5",    "?Button6",      "?Close"};
    s.close_button = "?Close";
    s.relate_file = "AGC";
    s.use_files = {"CCO", "CPR", "NOM", "TRC", "DTS", "DTX", "DTR"};
    s.lists[1] = foska::FSK_BRWAGC;
    s.lists[2] = telvin::NOM_SLCNOM;
    s.lists[3] = telvin::NOM_SLCCPR1;
    s.lists[4] = telvin::NOM_SLCCPR1;

    AddGroupingLookup(s, "?CallLookup", 1);
    AddPayrollLookup(s, "?CallLookup:6", 2);
    AddCostCentreLookups(s, "?Button7", "?Button8");
    // The periods are looked up within the window's payroll, with the month and period it shows
    // beside the year. A typed first year later than the last one's takes the whole first period
    // into the last; its "..." fills the last period only when the last year is blank.
    auto period = [](const char* entry, const char* button, const char* mes, const char* prd) {
      return FileLookup{.entry = entry,
                        .button = button,
                        .list = 3,
                        .file = "CPR",
                        .key = "CPR:CPRLLAVE",
                        .key_field = "CPR:ANO",
                        .dependents = {{mes, "CPR:MES"}, {prd, "CPR:PERIODO"}},
                        .prime = PeriodLookupPrime(mes, prd)};
    };
    const std::vector<Copy> last_takes_first = {
        {"GLO:ANO_H", "GLO:ANO_D"}, {"GLO:MES_H", "GLO:MES_D"}, {"GLO:PRD_H", "GLO:PRD_D"}};
    FileLookup first = period("?GLO:ANO_D", "?CallLookup:4", "GLO:MES_D", "GLO:PRD_D");
    first.range = RangeRule{RangeRule::When::ToBelow, last_takes_first};
    first.button_range = RangeRule{RangeRule::When::ToBlank, last_takes_first};
    s.file_lookups.push_back(first);
    s.file_lookups.push_back(period("?GLO:ANO_H", "?CallLookup:5", "GLO:MES_H", "GLO:PRD_H"));

    s.toggles.push_back({.control = kIndAgrupa, .group = {2, 3, 4}, .hide_when = {"0"}});
    // The monthly history has no period number; the values stay.
    s.toggles.push_back({.control = kOrigenInf, .group = {kPrdD, kPrdH}, .hide_when = {"Mensual"}});
    return s;
  }();
  return form;
}

// The sixteen reports by origin, grouping, classification and type, compared exactly. A row
// without a value for a condition takes every other value, blank included: it comes after the
// rows that name one.
const Router& informe_router() {
  static const Router r = [] {
    struct Pair {
      const char* origen;  // nullptr: not "Periodico"
      bool agrupa;         // false: not 1
      bool by_period;      // false: not "Periodo"
      const char* detallado;
      const char* otro;
    };
    static constexpr Pair pairs[] = {
        {"Periodico", true, true, "WEL:HCC671R", "WEL:HCC671SR"},
        {"Periodico", true, false, "WEL:HCC672R", "WEL:HCC672SR"},
        {"Periodico", false, true, "WEL:HCC673R", "WEL:HCC673SR"},
        {"Periodico", false, false, "WEL:HCC674R", "WEL:HCC674SR"},
        {nullptr, true, true, "WEL:HCM641R", "WEL:HCM641SR"},
        {nullptr, true, false, "WEL:HCM642R", "WEL:HCM642SR"},
        {nullptr, false, true, "WEL:HCM643R", "WEL:HCM643SR"},
        {nullptr, false, false, "WEL:HCM644R", "WEL:HCM644SR"},
    };
    Router router{.button = kInforme};
    for (const Pair& p : pairs) {
      std::vector<Preset> when;
      if (p.origen) when.push_back({"GLO:ORIGEN_INF", p.origen});
      if (p.agrupa) when.push_back({"GLO:IND_AGRUPA", "1"});
      if (p.by_period) when.push_back({"GLO:CLASIF_INF", "Periodo"});
      std::vector<Preset> detailed = when;
      detailed.push_back({"GLO:TIPO_INF", "Detallado"});
      router.routes.push_back({detailed, p.detallado});
      router.routes.push_back({when, p.otro});
    }
    return router;
  }();
  return r;
}

// The employee classification fields fill GLO:QCL at every opening ("Ccosto" is the code table of
// the cost-centre entries); the queue is emptied at closing.
class ACU672Manager final : public ClassificationWindow {
 public:
  ACU672Manager(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars)
      : ClassificationWindow(window, form, vars, "EMP") {}

  int TakeAccepted() override { return TakeAcceptedGroupedRoute(kGroupingEntry, informe_router()); }

 protected:
  // At every opening: grouped, periodic, by period and detailed; the other values stay as the
  // last window left them.
  void PrimeWindow() override {
    GLO_IND_AGRUPA = 1;
    window()->set_items(kClasifInf, "Periodo|Ccosto");
    window()->set_items(kTipoInf, "Detallado|Resumido");
    GLO_CLASIF_INF = "Periodo";
    GLO_TIPO_INF = "Detallado";
    GLO_ORIGEN_INF = "Periodico";
    ClassificationWindow::PrimeWindow();
  }
};

const ProcedureRegistration registration{"WEL:ACU672", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<ACU672Manager>(acu672_form(), vars);
                                         }};

}  // namespace
}  // namespace zelk
