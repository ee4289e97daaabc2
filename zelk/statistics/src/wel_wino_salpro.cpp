// WEL:WINO_SALPRO, "Detalles Salario Promedio": a concept grouping, the kind of figures, the
// last-contract flag, an employee range and a date range; "Informe" checks that the grouping has a
// concept and calls WEL:RPTO_SALPRO on the window's thread.
#include "salpro_window.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

const DialogSpec& wino_salpro_form() {
  static const DialogSpec form = [] {
    DialogSpec s = SalproWindowSpec("wel:WinO_SalPro", "WEL:WINO_SALPRO", "ZELK059");
    s.relate_file = "AGC";
    s.use_files = {"NOM", "EMP", "CPR", "CAD"};
    return s;
  }();
  return form;
}

const Router& report_router() {
  static const Router r{.button = "?BUTTON6", .routes = {{{}, "WEL:RPTO_SALPRO"}}};
  return r;
}

class WinoSalpro final : public SalproWindow {
 public:
  using SalproWindow::SalproWindow;

 protected:
  // "Valor" and the last contract at every opening; the other values stay as they are.
  void PrimeWindow() override {
    GLO_TIPODATO = "Valor";
    GLO_FANTG = 1;
    window()->display();
  }

  void Informe() override {
    CheckGroupingConcepts(statement_, WindowGroupingTelling(*window(), kSalproGroupingEntry),
                          [this] { RouteReport(report_router()); });
  }
};

const ProcedureRegistration registration{"WEL:WINO_SALPRO", [](std::string_view) {
                                           rt::Bindings vars;
                                           RunDialog<WinoSalpro>(wino_salpro_form(), vars);
                                         }};

}  // namespace
}  // namespace zelk
