/*
 * Shows a menu window whose items each start one procedure on a thread of its own. An accepted
 * control is matched by its label against a static list, which gives the procedure name handed to
 * start_procedure. A failed start is told in a box and the menu stays in use. The same labels
 * appear in the window's specification, so the two lists have to agree. A registration object at
 * the end makes the menu itself callable by name.
 */
#include "zelk/reports_menu.h"

#include "zelk/dialog_manager.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

// The using-declaration for Run keeps the base class's other overloads visible, which the override
// would otherwise hide.
class ReportsMenu : public DialogManager {
 public:
  using DialogManager::DialogManager;

  // The menu has no selection lists.
  rt::BYTE Run(rt::USHORT number, rt::BYTE request) override {
    // Without any rights the request is replaced by view-only, whatever the caller asked for. The
    // call then goes straight to rt::WindowManager, passing over DialogManager's own level.
    if (RightsSum == 0) request = rt::RequestViewOnly;
    return rt::WindowManager::Run(number, request);
  }
  using DialogManager::Run;

  // The base class handles the event first and its answer is returned in every case, so a failed
  // start never changes how the window goes on. For "?InformesConceptosGeneral" the item found is
  // "WEL:NOM650", and that procedure is started.
  int TakeAccepted() override {
    int rv = DialogManager::TakeAccepted();
    const MenuItem* item = item_of(field());
    if (!item) return rv;  // a menu starts nothing
    Update();
    // Started rather than called, so the menu does not wait for the procedure to finish. Errors
    // inside the procedure are therefore reported from its own thread and never arrive here.
    switch (start_procedure(item->procedure)) {
      case CallResult::Done:
        break;
      case CallResult::Stopped:
        Message(rt::ui::MessageBox{"No se pudo iniciar " + std::string(item->procedure) +
                                       ": el sistema no permite abrir otro proceso en este momento.",
                                   "ZELK", rt::ui::Icon::Exclamation, rt::ui::ButtonOk, rt::ui::ButtonOk});
        break;
      default:
        // Covers both Unknown and NotBuilt: for the user, a name missing from the catalogue and
        // one without a function are the same.
        tell_not_built(item->procedure);
    }
    // Runs after a failed start as well as after a good one.
    Reset(0);
    return rv;
  }

 private:
  const MenuItem* item_of(int control) const {
    // Control 0 is never looked up, so it cannot match a label that the window might number as 0.
    if (control == 0) return nullptr;
    // Labels are turned into numbers through the open window at each call, because the list holds
    // only names. The returned pointer stays valid, since the list is static and constant.
    for (const MenuItem& i : reports_menu_items())
      if (window()->number(i.control) == control) return &i;
    return nullptr;
  }
};

}  // namespace

// Pairs a control's label with the procedure it starts. Labels must match the window's spelling
// exactly, accents included: "?InformesAcumuladosPorAgrupacióndeConceptosItem30" and
// "?InformesAcumuladosPorAgrupaciondeConceptos" are different items that start different
// procedures.
const std::vector<MenuItem>& reports_menu_items() {
  static const std::vector<MenuItem> items = {
      {"?InformesConceptosGeneral", "WEL:NOM650"},
      {"?InformesConceptosItem14", "WEL:NOM651"},
      {"?InformesConceptosItem15", "WEL:NOM653"},
      {"?InformesConceptosAgrupacionesdeConceptosItem25", "WEL:NOM652A"},
      {"?InformesConceptosAgrupacionesdeConceptosItem26", "WEL:NOM652B"},
      {"?InformesConceptosContabilizacion", "WEL:WINCPTCONT"},
      {"?InformesTablasdeReferenciaItem27", "WEL:NOM601"},
      {"?InformesTablasdeReferenciaItem28", "WEL:NOM605"},
      {"?InformesTablasdeReferenciaItem29", "WEL:NOM606"},
      {"?InformesTablasdeReferenciaItem30", "WEL:NOM607"},
      {"?InformesTablasdeReferenciaImpuestos", "WEL:NOM614"},
      {"?InformesTablasdeReferenciaItem292", "WEL:NOM616"},
      {"?InformesTablasdeReferenciaItem302", "WEL:NOM619"},
      {"?InformesTablasdeReferenciaEnviosoLotes", "WEL:NOM620"},
      {"?InformesEmpleadosItem11", "WEL:NOM608"},
      {"?InformesAgrupaciones", "WEL:HRM631"},
      {"?InformesTablasdeReferenciaOficios", "WEL:NOMRPTOFI"},
      {"?InformesTablasdeReferenciaTablasGenericas", "WEL:WINRPTWAD"},
      {"?InformesTablasdeReferenciaCiudades", "WEL:RPTCIU"},
      {"?InformesAcumuladosEnelPeríodo", "WEL:MEN03052"},
      {"?InformesAcumuladosItem23", "WEL:ACU650"},
      {"?InformesAcumuladosPorEmpleadosentreRangos", "WEL:ACU630"},
      {"?InformesAcumuladosPorAgrupacióndeConceptosItem30", "WEL:ACU671"},
      {"?InformesAcumuladosPorAgrupaciondeConceptos", "WEL:ACU680"},
      {"?InformesAcumuladosItem21", "WEL:ACU645"},
      {"?InformesAcumuladosResumenAnualdeConceptos", "WEL:WIN655"},
      {"?InformesAcumuladosSalarioPromedio", "WEL:WINO_SALPRO"},
      {"?InformesAcumuladosPorCentrodeCosto", "WEL:WINACUCCO"},
      {"?InformesAcumuladosPorAgrupacióndeConceptosPorCentrodeCosto", "WEL:ACU672"},
      {"?InformesDistribucióndeCentrosdeCosto", "WEL:RDV600"},
  };
  return items;
}

const DialogSpec& reports_menu_spec() {
  // Built once, on first use, and shared by every later opening of the window. The five labels
  // that head a menu or submenu, such as "?Conceptos", are listed here but not in
  // reports_menu_items(), so accepting one starts nothing.
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "welk:Mnu";
    s.procedure = "WELK:MNU";
    s.module = "ZELK006";
    s.structure = "MenuWindow";
    // One name per menu and item, in menu order.
    s.control_names = {"?MenudeInformes",
                       "?Conceptos",
                       "?InformesConceptosGeneral",
                       "?InformesConceptosItem14",
                       "?InformesConceptosItem15",
                       "?InformesConceptosAgrupacionesdeConceptos",
                       "?InformesConceptosAgrupacionesdeConceptosItem25",
                       "?InformesConceptosAgrupacionesdeConceptosItem26",
                       "?InformesConceptosContabilizacion",
                       "?TablasdeReferencia",
                       "?InformesTablasdeReferenciaItem27",
                       "?InformesTablasdeReferenciaItem28",
                       "?InformesTablasdeReferenciaItem29",
                       "?InformesTablasdeReferenciaItem30",
                       "?InformesTablasdeReferenciaImpuestos",
                       "?InformesTablasdeReferenciaItem292",
                       "?InformesTablasdeReferenciaItem302",
                       "?InformesTablasdeReferenciaEnviosoLotes",
                       "?InformesEmpleadosItem11",
                       "?InformesAgrupaciones",
                       "?InformesTablasdeReferenciaOficios",
                       "?InformesTablasdeReferenciaTablasGenericas",
                       "?InformesTablasdeReferenciaCiudades",
                       "?Acumulados",
                       "?InformesAcumuladosEnelPeríodo",
                       "?InformesAcumuladosItem23",
                       "?InformesAcumuladosPorEmpleadosentreRangos",
                       "?InformesAcumuladosPorAgrupacióndeConceptosItem30",
                       "?InformesAcumuladosPorAgrupaciondeConceptos",
                       "?InformesAcumuladosItem21",
                       "?InformesAcumuladosResumenAnualdeConceptos",
                       "?InformesAcumuladosSalarioPromedio",
                       "?InformesAcumuladosPorCentrodeCosto",
                       "?InformesAcumuladosPorAgrupacióndeConceptosPorCentrodeCosto",
                       "?InformesDistribucióndeCentrosdeCosto"};
    return s;
  }();
  return form;
}

void WELK_MNU() {
  // The menu edits no values, so it runs with an empty set of bindings.
  rt::Bindings none;
  RunDialog<ReportsMenu>(reports_menu_spec(), none);
}

namespace {
// The registered form takes an argument because all procedures share one signature; the menu
// ignores it.
const ProcedureRegistration registration("WELK:MNU", [](std::string_view) { WELK_MNU(); });
}

}  // namespace zelk
