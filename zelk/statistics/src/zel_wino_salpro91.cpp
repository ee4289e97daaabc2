// ZEL:WINO_SALPRO91, the average-salary detail for a host. In web-host mode it shows nothing: it
// reads the host's request, checks the grouping and runs ZEL:RPTO_SALPRO91, which writes the
// user's result file; its incidents go to the run log; GLOBALRESPONSE tells the host whether the
// result was written whole (1) or not (2). In any other host it is a parameter window like
// WEL:WINO_SALPRO without the kind of figures and the last-contract flag.
#include <filesystem>

#include "kep55/kep55.h"
#include "kep55/web_request.h"
#include "rt/thread.h"
#include "salpro_web.h"
#include "salpro_window.h"
#include "vord55/globals.h"
#include "vord55/tables_work.h"
#include "zelk/globals.h"
#include "zelk/groupings.h"
#include "zelk/procedures.h"
#include "zelk/run_log.h"

namespace zelk {
namespace {

constexpr const char* kReport = "ZEL:RPTO_SALPRO91";

const DialogSpec& wino_salpro91_form() {
  static const DialogSpec form = [] {
    DialogSpec s = SalproWindowSpec("Zel:WinO_SalPro91", "ZEL:WINO_SALPRO91", "ZELK061");
    s.relate_file = "ACU";
    s.use_files = {"AGC", "NOM", "EMP", "CPR", "CAD", "VAC", "HSL", "TNM"};
    return s;
  }();
  return form;
}

const Router& report_router() {
  static const Router r{.button = "?BUTTON6", .routes = {{{}, kReport}}};
  return r;
}

void remove_file(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// One call of the web host, from the moment the window's right is granted.
class WebCall {
 public:
  explicit WebCall(std::string request) : request_(std::move(request)) {}

  // The whole call on this thread: the run log opened and emptied for it, the user's earlier
  // result removed, the request read, the grouping checked, the report run. A call that does not
  // end with the result written whole leaves no result file.
  void Run() {
    auto one_at_a_time = LockWebCallsOf(vord55::GLO_USUARIO.get().view());
    const long failures = RunLogFailures();
    if (!vord55::Relate_RRU.Open().ok()) return;  // nowhere to tell anything
    ResetRunLog();
    kep55::record_written_file(vord55::Relate_RRU.name());
    std::string result, why;
    const bool named = WebResultFileName(result, why);
    if (named) remove_file(result);
    try {
      response_ = Call();
    } catch (const rt::RuntimeStop& stop) {
      AppendRunLog(" Detenido: " + std::string(stop.what()));
      response_ = rt::RequestCancelled;
    }
    if (RunLogFailures() != failures) response_ = rt::RequestCancelled;
    if (response_ != rt::RequestCompleted && named) remove_file(result);
    vord55::Relate_RRU.Close();
  }

  rt::BYTE response() const { return response_; }

 private:
  rt::BYTE Call() {
    kep55::WebRequest req;
    std::string reason;
    if (!kep55::ParseWebRequest(request_, req, reason)) {
      AppendRunLog(" Solicitud no valida: " + reason + ": " + kep55::ShownRequest(req.in));
      return rt::RequestCancelled;
    }
    GLO_TIPO_NOM91 = req.tipo_nom;
    GLO_CLASE_NOM91 = req.clase_nom;
    GLO_AGRUP_CPT_D = req.agrupacion;
    GLO_F_D = req.f_ini;
    GLO_F_H = req.f_fin;
    GLO_CLASIFICADO91 = req.clasificado;
    rt::BYTE response = rt::RequestCancelled;
    GroupingCheckTelling tell{[](const rt::data::Status& st, const std::string& statement) {
                                AppendRunLog(" Error tabla CAD " + st.text + " " + st.driver_text + " " +
                                             statement);
                                return true;
                              },
                              [](const std::string& agrupacion) {
                                AppendRunLog(" Agrupacion " + agrupacion + " sin conceptos - Revise");
                              }};
    CheckGroupingConcepts(statement_, tell, [&response] {
      rt::GLOBALRESPONSE = 0;
      if (call_procedure(kReport) == CallResult::Done) response = rt::GLOBALRESPONSE.get();
    });
    return response;
  }

  std::string request_;
  std::string statement_;
  rt::BYTE response_ = rt::RequestCancelled;
};

class WinoSalpro91 final : public SalproWindow {
 public:
  WinoSalpro91(rt::ui::Window& window, const DialogSpec& form, const rt::Bindings* vars, WebCall* call)
      : SalproWindow(window, form, vars), call_(call) {}

 protected:
  // After the right and the files: the two payroll globals are cleared in both modes; a web call
  // then runs whole and the opening ends, so the window is never shown.
  int OpenFiles() override {
    if (int level = SalproWindow::OpenFiles(); level != rt::Level::GoOn) return level;
    GLO_TIPO_NOM91 = "";
    GLO_CLASE_NOM91 = "";
    if (!call_) return rt::Level::GoOn;
    call_->Run();
    return rt::Level::Fatal;
  }

  void Informe() override {
    CheckGroupingConcepts(statement_, WindowGroupingTelling(*window(), kSalproGroupingEntry),
                          [this] { RouteReport(report_router()); });
  }

 private:
  WebCall* call_;
};

void WINO_SALPRO91(std::string_view request) {
  rt::Bindings vars;
  if (!kep55::web_host_mode()) {
    RunDialog<WinoSalpro91>(wino_salpro91_form(), vars, nullptr);
    return;
  }
  WebCall call{std::string(request)};
  {
    // Nothing of this call reaches the Display: its boxes become run-log lines, a stop ends it.
    rt::ui::ThreadDisplayScope quiet(MakeRunLogDisplay(), {});
    try {
      RunDialog<WinoSalpro91>(wino_salpro91_form(), vars, &call);
    } catch (const rt::RuntimeStop&) {
    }
  }
  rt::GLOBALRESPONSE = call.response();
}

const ProcedureRegistration registration{"ZEL:WINO_SALPRO91", WINO_SALPRO91};

}  // namespace
}  // namespace zelk
