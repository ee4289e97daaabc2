// WEL:ACU650, "Por Conceptos Entre Rangos": the payroll, a concept range, a period range and an
// employee range; "Informe" calls one of five reports by type and classification.
#include "foska/foska.h"
#include "telvin/telvin.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

// Control numbers of the layout.
constexpr int kTipoInf = 2;
constexpr int kClasifInf = 4;

// Built on the first call and then shared by every opening of the window, so it can hold nothing
// that belongs to a single run.
const DialogSpec& acu650_spec() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "wel:acu650";
    s.procedure = "WEL:ACU650";
    s.module = "ZELK014";
    s.control_names = {"?GLO:CLASE_NOM", "?CallLookup",   "?GLO:TIPO_NOM", "?glo:cpt_d",    "?CallLookup:4",
                       "?glo:cpt_h",     "?CallLookup:5", "?glo:ano_d",    "?glo:mes_d",    "?glo:prd_d",
                       "?CallLookup:2",  "?glo:ano_h",    "?glo:mes_h",    "?glo:Prd_h",    "?CallLookup:3",
                       "?GLO:E_D",       "?CallLookup:6", "?GLO:E_H",      "?CallLookup:7", "?Button3",
                       "?Close"};
    s.close_button = "?Close";
    s.relate_file = "CPR";
    s.use_files = {"EMP", "NOM", "CPT"};
    // This pair, left as it is, leads to WEL:ACU651R in the routes below.
    s.ask_defaults = {{"GLO:CLASIF_INF", "Periodo"}, {"GLO:TIPO_INF", "Detallado"}};
    // The indexes are those given to the lookup helpers below. A range helper gets only the first
    // of its two, 2, 4 or 6, so both lists of a range must stay next to each other.
    s.lists[1] = telvin::NOM_SLCNOM;
    s.lists[2] = foska::FSK_SLCCPT;
    s.lists[3] = foska::FSK_SLCCPT;
    s.lists[4] = telvin::NOM_SLCCPR1;
    s.lists[5] = telvin::NOM_SLCCPR1;
    s.lists[6] = foska::FSK_SLCEMPN;
    s.lists[7] = foska::FSK_SLCEMPN;

    AddPayrollLookup(s, "?CallLookup", 1);
    AddCodeRangeLookups(s, "GLO:CPT_D", "?CallLookup:4", "GLO:CPT_H", "?CallLookup:5", 2, "CPT", "CPT:CPTLLAVE", "CPT:CONCEPTO");
    AddPeriodLookups(s, "?CallLookup:2", "?CallLookup:3", 4);
    AddCodeRangeLookups(s, "GLO:E_D", "?CallLookup:6", "GLO:E_H", "?CallLookup:7", 6, "EMP", "EMP:EMPLLAVE", "EMP:EMPLEADO");

    // The order counts: a route that names only the type also fits Empleado, so the pair with
    // Empleado stands ahead of it. Detallado with Periodo misses the first route and takes the
    // second; Sumario has one route whatever the classification.
    s.routers.push_back({"?Button3",
                         {{{{"GLO:TIPO_INF", "Detallado"}, {"GLO:CLASIF_INF", "Empleado"}}, "WEL:ACU650R"},
                          {{{"GLO:TIPO_INF", "Detallado"}}, "WEL:ACU651R"},
                          {{{"GLO:TIPO_INF", "Resumido"}, {"GLO:CLASIF_INF", "Empleado"}}, "WEL:ACU650RR"},
                          {{{"GLO:TIPO_INF", "Resumido"}}, "WEL:ACU651RR"},
                          {{{"GLO:TIPO_INF", "Sumario"}}, "WEL:ACU650SR"}}});
    return s;
  }();
  return form;
}

// The window's own steps: the classification list of its reports and the two-step hiding of
// the classification and the employee range.
class ACU650Manager final : public DialogManager {
 public:
  using DialogManager::DialogManager;

  int TakeAccepted() override {
    // The base class goes first, because the steps below read the chosen type and classification
    // from the globals. Its result is returned unchanged.
    int rv = DialogManager::TakeAccepted();
    const int n = field();
    // A new type redoes both steps in this order, since GeneralOptions shows the employee range
    // again and EmployeeRange may have to hide it. A new classification touches the range alone.
    if (n == kTipoInf) {
      GeneralOptions();
      EmployeeRange();
    } else if (n == kClasifInf) {
      EmployeeRange();
    }
    return rv;
  }

 protected:
  // The words must match those compared in EmployeeRange and in the routes; with another spelling
  // of Empleado, Resumido would go to WEL:ACU651RR.
  void PrimeWindow() override { window()->set_items(kClasifInf, "Periodo|Empleado"); }

 private:
  static bool tipo_is(const char* value) { return GLO_TIPO_INF.get().str() == value; }

  void GeneralOptions() {
    rt::ui::Window& w = *window();
    // Everything is shown first, so that controls hidden under an earlier type come back.
    for (int c : {3, 4, 18, 19, 20, 21, 23, 24, 25, 10, 9, 7, 8, 22, 26, 29, 31, 27, 28, 30}) w.unhide(c);
    if (tipo_is("Sumario"))
      for (int c : {3, 4, 29, 31, 27, 28, 30}) w.hide(c);
  }

  void EmployeeRange() {
    rt::ui::Window& w = *window();
    static constexpr int kRange[] = {29, 31, 27, 28, 30};
    for (int c : kRange) w.unhide(c);
    // Resumido hides the range unless the classification is exactly Empleado, so a blank one hides
    // it too. Detallado keeps it visible with either classification.
    const bool by_period = tipo_is("Resumido") && GLO_CLASIF_INF.get().str() != "Empleado";
    if (by_period || tipo_is("Sumario"))
      for (int c : kRange) w.hide(c);
  }
};

// Naming ACU650Manager here is what brings in the classification list and the hiding steps.
const ProcedureRegistration registration{"WEL:ACU650", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<ACU650Manager>(acu650_spec(), vars);
                                         }};

}  // namespace
}  // namespace zelk
