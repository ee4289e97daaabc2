// WEL:WINRPTWAD, "Informes de las Tablas Genericas": a range of generic-table policies, each end
// looked up in PLT through RUMDA's policy list; a "from" always gives "to" its value. "Informe"
// calls WEL:RPTWAD when both ends are filled.
#include "rumda/rumda.h"
#include "vord55/globals.h"
#include "zelk/dialog_manager.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

class WINRPTWAD final : public DialogManager {
 public:
  using DialogManager::DialogManager;

 protected:
  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    rt::ui::Window& w = *window();
    if (field() == 0 || field() != w.number("?Button6")) return rv;
    Update();
    if (GLO_TABGEN_D.get().clip().empty() || GLO_TABGEN_H.get().clip().empty()) {
      Message(rt::ui::MessageBox{"Diligencie Parametros", "Advertencia", rt::ui::Icon::Information,
                                 rt::ui::ButtonOk, rt::ui::ButtonOk});
      w.select(w.number("?GLO:TABGEN_D"));
      return rv;
    }
    RouteReport(form().routers.front());
    return rv;
  }

 public:
  static const DialogSpec& form() {
    static const DialogSpec s = [] {
      DialogSpec s;
      s.procedure_key = "Wel:WinRptWAD";
      s.procedure = "WEL:WINRPTWAD";
      s.module = "ZELK097";
      s.control_names = {"?GLO:TABGEN_D", "?CallLookup", "?GLO:TABGEN_H",
                         "?CallLookup:2", "?Button6",    "?Close"};
      s.close_button = "?Close";
      s.relate_file = "PLT";
      s.use_files = {"CPR", "NOM"};
      // The list offers the generic tables only.
      auto policies = [] {
        vord55::GLO_TIPOPLT = "Tabla Generica";
        rumda::RUMDA_SLCPLT();
      };
      s.lists[1] = policies;
      s.lists[2] = policies;
      s.file_lookups.push_back({"?GLO:TABGEN_D", "?CallLookup", 1, "PLT", "PLT:PLTLLAVE", "PLT:POLITICA", {},
                                RangeRule{RangeRule::When::Always, {{"GLO:TABGEN_H", "GLO:TABGEN_D"}}}});
      s.file_lookups.push_back(
          {"?GLO:TABGEN_H", "?CallLookup:2", 2, "PLT", "PLT:PLTLLAVE", "PLT:POLITICA", {}, {}});
      // Called from TakeAccepted once the range is filled.
      s.routers.push_back({.button = {}, .routes = {{{}, "WEL:RPTWAD"}}});
      return s;
    }();
    return s;
  }
};

const ProcedureRegistration registration{"WEL:WINRPTWAD", [](std::string_view) {
                                           rt::Bindings none;
                                           RunDialog<WINRPTWAD>(WINRPTWAD::form(), none);
                                         }};

}  // namespace
}  // namespace zelk
