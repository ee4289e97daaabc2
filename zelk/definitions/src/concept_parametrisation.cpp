// The concept parametrisation: the window ZELK:WINCPTCVR, "Parametrizacion de Conceptos", which
// the host starts, asks for a range of concepts and whether each concept starts a new page; its
// report ZELK:RPTCPTCVR lists every concept of the range the user may see with its variables,
// each followed by its rule text in the lines the report engine wraps it into.
#include <charconv>

#include "concept_range_window.h"
#include "one_pass_report.h"
#include "pasko/pasko.h"
#include "rt/picture.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"
#include "zelk/report_frame.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

// Built on the first call and kept for the life of the program, so later openings share one spec.
// ConceptRangeForm supplies the two concept entries, their lookups and the closing button; only
// what this window adds is set here.
const DialogSpec& wincptcvr_spec() {
  static const DialogSpec form = [] {
    DialogSpec s = ConceptRangeForm("Zelk:WinCptCVR", "ZELK:WINCPTCVR", "ZELK105");
    s.use_files = {"CVR"};
    // The tick reaches the report through the global GLO:SALTO, which ReportProperties reads when
    // the report runs; it is not passed as an argument.
    s.ask_defaults = {{"GLO:SALTO", "1"}};  // ticked at every opening
    return s;
  }();
  return form;
}

// The single route has no conditions, so the button leads to the report whatever the fields hold.
// ConceptRangeWindow keeps only a reference to the router, which therefore has to outlive the
// window; the static takes care of that.
const Router& wincptcvr_router() {
  static const Router router{"?BUTTON2", {{{}, "ZELK:RPTCPTCVR"}}};
  return router;
}

// A day number when the whole text is one (blanks around it allowed).
bool day_number(std::string_view s, LONG& day) {
  // Blanks are stripped first because from_chars accepts none in front and would leave those
  // behind unread.
  const std::string t = rt::clip(rt::trim_left(s));
  // Parsing stops at the first character that is no digit, so "12/05" leaves 12 in day although
  // the result is false. Callers may use day only after true.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), day);
  return !t.empty() && ec == std::errc() && end == t.data() + t.size();
}

// The driver delivers a single record, and TakeRecord does the whole listing inside it: an outer
// loop over CPT and, for each visible concept, an inner one over its CVR rows. The printed bands,
// the LineFile and the export are all filled from the current CPT and CVR buffers.
class RPTCPTCVR final : public OnePassReport<StandardReport> {
 public:
  std::string_view ProcedureKey() const override { return "Zelk:RptCptCVR"; }
  std::string_view ProcedureName() const override { return "ZELK:RPTCPTCVR"; }
  std::string_view Module() const override { return "ZELK104"; }

 private:
  // Both are bound by name for the printed bands, so each has to be set before the Print call that
  // shows it. LOC_DATO also feeds the LineFile and the export, which therefore carry the same
  // formatted date as the paper.
  CString<21> LOC_DATO;
  String<90> LOC_COMENTARIO;

  void BindLocals(rt::Bindings& vars) override {
    vars.bind_value("LOC:DATO", LOC_DATO);
    vars.bind_value("LOC:COMENTARIO", LOC_COMENTARIO);
  }
  // The first file that fails ends the opening, and its status goes back to the caller.
  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = Relate_CPT.Open(); !st) return st;
    if (rt::data::Status st = Relate_VSV.Open(); !st) return st;
    return Access_CVR.UseFile();
  }
  void CloseFiles() override {
    Relate_CPT.Close();
    Relate_VSV.Close();
  }
  int LogoControl() const override { return 1; }
  void ReportProperties(rt::report::Report& report) override {
    report.set_page_after("?CONCEPT:FOOTER", GLO_SALTO.get() != 0);
  }

  void TakeRecord() override { PrintConcepts(); }

  void PrintConcepts() {
    // Both ends are included, so equal ends list a single concept.
    const std::string statement = "Select * FROM CPT  WHERE  CPT.CONCEPTO >= " + pasko::FNSQLFMT(GLO_CPT_D.get().view()) +
                                  " AND " + " CPT.CONCEPTO <= " + pasko::FNSQLFMT(GLO_CPT_H.get().view()) +
                                  " ORDER BY CPT.CONCEPTO";
    if (!RunSql(Access_CPT, statement, {RefusalText::Table, false, ""})) return;
    while (Access_CPT.next() == rt::data::Step::Row) {
      if (Stopped()) return;
      // Checked before anything is shown or printed, so a hidden concept appears neither in the
      // progress text nor on paper, and its variables are not read.
      if (!code_visible(3, CPT.CONCEPTO.view())) continue;
      ShowProgress(CPT.CONCEPTO.view());
      if (!Print("?DETAIL") || !Print("?VARIABLES")) return;
      // The CPT buffer has to stay on this concept while its variables are read, since WriteLine
      // and AddExportRow take the concept columns from it.
      if (!PrintConceptVariables()) return;
    }
  }

  // False ends the whole report, true lets the caller go on with the next concept. A concept
  // without variables therefore gives true unless the run was stopped.
  bool PrintConceptVariables() {
    const std::string statement = "Select * FROM CVR  WHERE  CVR.CONCEPTO = " + pasko::FNSQLFMT(CPT.CONCEPTO.view()) +
                                  " ORDER BY CVR.VARIABLE_,CVR.RELACION,CVR.ARGUMENTO";
    // A refused statement skips only this concept's variables; the listing goes on unless the run
    // was stopped.
    if (!RunSql(Access_CVR, statement, {RefusalText::Table, false, ""})) return !Stopped();
    while (Access_CVR.next() == rt::data::Step::Row) {
      // A date is kept as its day number; a value that is none prints as it stands.
      LOC_DATO = CVR.DATO.view();
      LONG day = 0;
      // The type is compared without regard to case or trailing blanks. A "Fecha" row holding
      // "74000" is formatted as a date, while one holding "31/12" keeps its text.
      if (rt::upper(CVR.TP_VARIABLE.clip()) == "FECHA" && day_number(CVR.DATO.view(), day))
        LOC_DATO = rt::format_picture("@D6", static_cast<double>(day));
      if (!Print("?VARIABLE")) return false;
      // The LineFile line goes out before the rule lines and the export row after them, so a
      // report ended within the rule lines has this variable in the LineFile but not in the
      // export.
      WriteLine();
      if (!PrintRuleLines()) return false;
      AddExportRow();
    }
    return !Stopped();
  }

  // The rule text in the lines of its box, each of at most the 90 characters a printed line
  // holds, unless the rule only repeats the description.
  bool PrintRuleLines() {
    // Trailing blanks are dropped on both sides, so a rule differing from the description only by
    // them counts as a repetition. Returning true there means nothing to print, not a stop.
    const std::string rule = CVR.REGLA.clip();
    if (rule.empty() || rule == CVR.DESCRIPCION.clip()) return true;
    const rt::report::Report& rpt = report();
    // The wrapping is only for paper: the LineFile and the export receive the rule in one piece.
    for (const std::string& line : rpt.text_lines(rpt.control_number("?RuleText"), rule, 90)) {
      LOC_COMENTARIO = line;
      if (!Print("?RULELINE")) return false;
    }
    return true;
  }

  void WriteLine() {
    // The record is emptied even when no LineFile is written, so nothing of the previous line
    // stays in it.
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    LineBuilder line = Line();
    line.text(CPT.CONCEPTO.view())
        .text(CPT.DESCRIPCION.view())
        .text(CPT.TIPO.view())
        .number("@n015", CPT.PRIORIDAD)
        .text(CPT.POL_PERIOD.view())
        .number("@n015", CPT.PRIOR_DEF)
        .text(CPT.POL_DEF.view())
        .text(CPT.POL_CONSOL.view())
        .text(CPT.POL_FCT.view());
    // Seven constants, the same on every line, fill fields 10 to 16. Removing one would shift the
    // variable's description, field 17, and all that follows it.
    for (const char* fixed : {"37", "38", "39", "40", "41", "42", "43"}) line.text(fixed);
    line.text(CVR.DESCRIPCION.view())
        .text(CVR.VARIABLE_.view())
        .text(CVR.RELACION.view())
        .text(CVR.ARGUMENTO.view())
        .text(CVR.TP_VARIABLE.view())
        .text(LOC_DATO.view())
        .text(CVR.REGLA.view());
    AddLine();
  }

  bool HasExport() const override { return true; }
  void FillExportColumns() override {
    // Headings and values are matched by position: these sixteen columns have to stay in the order
    // in which AddExportRow adds its values. That order differs from the LineFile's, where the
    // variable's description comes before its code.
    static const std::vector<ExportColumn> columns = {
        {"Concepto", "@s4"},      {"Descripcion del Concepto", "@s40"}, {"Tipo", "@s1"},
        {"Periodica", "@s5"},     {"Prioridad", "@N6"},                 {"Definitiva ", "@s5"},
        {"Prioridad", "@N-6"},    {"Consolida", "@s5"},                 {"Facturacion", "@s5"},
        {"Variable", "@s20"},     {"Descripcion Variable", "@s40"},     {"Relacion", "@s2"},
        {"Argumento", "@s20"},    {"Tipo Variable", "@s12"},            {"Dato", "@s20"},
        {"Comentario", "@s200"}};
    Export().FillExportColumns(columns, "Parametrizacion de Conceptos");
  }
  void AddExportRow() {
    Export().AddExportRow(ExportQueues::Row()
                              .text(CPT.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .text(CPT.TIPO.view())
                              .text(CPT.POL_PERIOD.view())
                              .number(CPT.PRIORIDAD)
                              .text(CPT.POL_DEF.view())
                              .number(CPT.PRIOR_DEF)
                              .text(CPT.POL_CONSOL.view())
                              .text(CPT.POL_FCT.view())
                              .text(CVR.VARIABLE_.view())
                              .text(CVR.DESCRIPCION.view())
                              .text(CVR.RELACION.view())
                              .text(CVR.ARGUMENTO.view())
                              .text(CVR.TP_VARIABLE.view())
                              .text(LOC_DATO.view())
                              .text(CVR.REGLA.view()));
  }
};

void ZELK_WINCPTCVR() {
  // Nothing is bound because the window's entries are globals.
  rt::Bindings vars;
  RunDialog<ConceptRangeWindow>(wincptcvr_spec(), vars, wincptcvr_router());
}

const ProcedureRegistration window{"ZELK:WINCPTCVR", [](std::string_view) { ZELK_WINCPTCVR(); }};
// The name has to equal the target in wincptcvr_router, which is how the window reaches the
// report.
const ProcedureRegistration report{"ZELK:RPTCPTCVR", [](std::string_view) { RPTCPTCVR().Run(); }};

}  // namespace
}  // namespace zelk
