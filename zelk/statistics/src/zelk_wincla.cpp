// ZELK:WINCLA, "Seleccion de Campos de Clasificacion": the classification fields of GLO:QCL, the
// eighteen defaults when the queue is empty, one entry at a time edited in ZELK:FRMQCL, and the
// way back to the window with "Continuar con Informe" (1) or "Cancelar" (2).
#include <string>

#include "pasko/classification.h"
#include "rt/ui/display.h"
#include "vord55/vord55.h"
#include "zelk/classification.h"
#include "zelk/dialog_manager.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

constexpr int kList = 3;
constexpr int kIndicar = 4;
constexpr int kContinuar = 5;

const DialogSpec& wincla_form() {
  static const DialogSpec form = [] {
    DialogSpec s;
    s.procedure_key = "Zelk:WinCla";
    s.procedure = "ZELK:WINCLA";
    s.module = "ZELK100";
    s.control_names = {"?Button2", "?Button3", "?Cancel"};
    s.close_button = "?CANCEL";
    s.relate_file = "EMP";
    s.use_files = {"VSV"};
    s.resizer = false;
    return s;
  }();
  return form;
}

class WinClaManager final : public DialogManager {
 public:
  WinClaManager(rt::ui::Window& w, const DialogSpec& form, const rt::Bindings* vars, std::string prefix)
      : DialogManager(w, form, vars), prefix_(std::move(prefix)) {}

  int TakeAccepted() override {
    const int rv = DialogManager::TakeAccepted();
    if (field() == kIndicar) Indicar();
    if (field() == kContinuar) Continuar();
    return rv;
  }

 protected:
  // An empty queue gets the defaults of the prefix; a queue with entries is shown as it is.
  void PrimeWindow() override {
    if (vord55::GLO_QCL.records() == 0) {
      rt::Queue<QCL> defaults;
      pasko::FillDefaultClassifications(defaults, prefix_);
      vord55::GLO_QCL.with([&](rt::Queue<QCL>& q) {
        if (!q.empty()) return;  // another window filled it meanwhile
        for (const QCL& e : defaults.rows()) {
          q.buffer = e;
          q.add();
        }
      });
    }
    ShowList();
  }

 private:
  void ShowList() {
    rt::ui::Window& w = *window();
    w.show_records(kList, classification_entries());
    if (w.selected(kList) == 0 && !w.rows(kList).empty()) w.set_selected(kList, 1);
  }

  // The highlighted entry goes to the form; whatever the form did, the queue is sorted again.
  void Indicar() {
    const int row = window()->selected(kList);
    bool got = row > 0 && vord55::GLO_QCL.with([&](rt::Queue<QCL>& q) {
      if (!q.get(static_cast<std::size_t>(row))) return false;
      hand_to_form(q.buffer);
      return true;
    });
    if (got) {
      CallResult called = call_procedure("ZELK:FRMQCL");
      if (called == CallResult::NotBuilt || called == CallResult::Unknown) tell_not_built("ZELK:FRMQCL");
    }
    Reset(1);
    vord55::GLO_QCL.with([](rt::Queue<QCL>& q) { q.sort(vord55::qcl_order()); });
    ShowList();
    window()->display();
  }

  // The report runs with or without a classification: a missing one is only told.
  void Continuar() {
    Update();
    vord55::GLO_FILTRADO = "";
    vord55::GLO_ORDEN = "";
    bool any = vord55::GLO_QCL.with([](rt::Queue<QCL>& q) {
      for (const QCL& e : q.rows())
        if (e.CNS > 0) return true;
      return false;
    });
    if (!any)
      Message(rt::ui::MessageBox{"No Indico Clasificacion", "! atencion", rt::ui::Icon::Information,
                                 rt::ui::ButtonOk});
    SetResponse(rt::RequestCompleted);
  }

  std::string prefix_;
};

const ProcedureRegistration registration{"ZELK:WINCLA", [](std::string_view prefix) {
                                           rt::Bindings vars;
                                           RunDialog<WinClaManager>(wincla_form(), vars, std::string(prefix));
                                         }};

}  // namespace
}  // namespace zelk
