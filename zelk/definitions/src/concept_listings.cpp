// The concept listings, one four-line block per concept under the title "Conceptos", of the
// concepts the user may see: WEL:NOM650 in code order, WEL:NOM653 in the order of the periodic
// policy, and WEL:NOM651 by type and effective priority, which may come from the concept's
// variable "Prioridad". The visibility check sits in the print step, and the LineFile opens with
// its headings.
#include <algorithm>
#include <charconv>
#include <vector>

#include "one_pass_report.h"
#include "pasko/pasko.h"
#include "vord55/vord55.h"
#include "zelk/globals.h"
#include "zelk/reference_listing.h"
#include "zelk/report_summary.h"

namespace zelk {
namespace {

using namespace vord55;

class ConceptListing : public ReferenceListing {
 public:
  using ReferenceListing::ReferenceListing;

 protected:
  // The concept in CPT: checked, shown in the progress text, printed once and written.
  void PrintConceptDetail() {
    if (!code_visible(3, CPT.CONCEPTO.view())) return;
    ShowProgress(ProgressText());
    if (!PrintDetail()) return;
    ASC4().record().clear();
    if (!WritesLineFile()) return;
    Line()
        .text(CPT.CONCEPTO.view())
        .text(CPT.DESCRIPCION.view())
        .text(CPT.TIPO.view())
        .plain(Priority())
        .text(CPT.POL_PERIOD.view())
        .text(CPT.POL_DEF.view())
        .plain(CPT.PRIOR_DEF)
        .text(CPT.DSCT_PEND.view())
        .text(CPT.ACUMULA.view())
        .plain(CPT.TIEMPO)
        .text(CPT.POL_FNOM.view())
        .text(CPT.MOD_PREST.view())
        .plain(CPT.VALOR)
        .text(CPT.POL_CONSOL.view())
        .text(CPT.MOD_AHORRO.view())
        .plain(CPT.FACTOR)
        .text(CPT.POL_RESTRIC.view());
    AddLine();
  }
  void PrintRecord() override { PrintConceptDetail(); }

  void LineFileHeading() override {
    LineBuilder line = Line();
    for (const char* h : {"Concepto", "Descripcion", "Tipo", "Prioridad", "Pol Periodica", "Pol Definitiva",
                          "Prioridad Definitiva", "Pendientes", "Acumula", "Tiempo", "Fuera de Nómina", "Prestamos",
                          "Valor", "Consolidación", "Ahorro", "Factor", "Pol Retricciones"})
      line.heading(h);
    AddLine();
  }

  // The priority of the block: the concept's own unless the listing computed another.
  virtual LONG Priority() const { return CPT.PRIORIDAD; }
  virtual std::string ProgressText() const { return CPT.CONCEPTO.clip(); }
};

const ListingMember NOM650{
    .procedure = "WEL:NOM650",
    .primary = "CPT",
    .sort_key = "CPTLLAVE",
    .step_field = "CPT:CONCEPTO",
};

const ListingMember NOM653{
    .procedure = "WEL:NOM653",
    .primary = "CPT",
    .sort_key = "CPTLLAVE2",
    .step_field = "CPT:POL_PERIOD",
};

// A whole number with blanks around it; anything else counts as 0.
LONG whole_number(std::string_view s) {
  const std::string t = rt::clip(rt::trim_left(s));
  LONG v = 0;
  const char* first = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() && first != end ? v : 0;
}

// WEL:NOM651: every concept read once by one statement, ordered in memory by type (as text) and
// effective priority (as a number), stable among equals, then each fetched again by its code and
// printed; a concept removed meanwhile is passed over.
class NOM651 final : public OnePassReport<ConceptListing> {
 public:
  NOM651() : OnePassReport(kMember) {}

 private:
  static inline const ListingMember kMember{.procedure = "WEL:NOM651", .primary = "VSV"};

  struct Entry {
    std::string concepto, tipo;
    LONG prioridad = 0;
  };

  CString<5> LOC_PrioridadCVR;
  LONG LOC_PRIORIDAD = 0;

  void BindLocals(rt::Bindings& vars) override { vars.bind_value("LOC:PRIORIDAD", LOC_PRIORIDAD); }
  rt::data::Status OpenFiles() override {
    if (rt::data::Status st = Relate_CPT.Open(); !st) return st;
    Relate_VSV.SetOpenRelated();
    return Relate_VSV.Open();
  }
  void CloseFiles() override {
    Relate_CPT.Close();
    Relate_VSV.Close();
  }
  LONG Priority() const override { return LOC_PRIORIDAD; }
  std::string ProgressText() const override { return CPT.CONCEPTO.clip() + " " + CPT.DESCRIPCION.clip(); }

  void PrintRecord() override {
    LOC_PrioridadCVR =
        pasko::LEERVSV("SIRP:PrioridadCVR", 0, "Prioridad de Conceptos en Variable", "Alfanumerica", "N");
    const bool from_variable = rt::upper(LOC_PrioridadCVR.clip()) == "S";
    std::vector<Entry> QCPT;
    if (RunSql(Access_CPT, " SELECT * FROM CPT ORDER BY CPT.TIPO,CPT.PRIORIDAD,CPT.CONCEPTO")) {
      while (Access_CPT.next() == rt::data::Step::Row) {
        if (!ProgressYield(-1)) return;
        Entry e{CPT.CONCEPTO.str(), CPT.TIPO.str(), CPT.PRIORIDAD};
        if (from_variable) {
          const LONG v = whole_number(pasko::VARCPTGEN(CPT.CONCEPTO.view(), "No", "No", "Prioridad", 0));
          if (v > 0) e.prioridad = v;
        }
        // After the entries equal in both keys, so that the statement's order holds among them.
        auto at = std::upper_bound(QCPT.begin(), QCPT.end(), e, [](const Entry& a, const Entry& b) {
          return a.tipo != b.tipo ? a.tipo < b.tipo : a.prioridad < b.prioridad;
        });
        QCPT.insert(at, std::move(e));
      }
    }
    for (const Entry& e : QCPT) {
      if (!ProgressYield(-1)) return;
      Access_CPT.clear();
      CPT.CONCEPTO = rt::clip(e.concepto);
      if (!Access_CPT.TryFetch(CPT_CPTLLAVE)) continue;
      LOC_PRIORIDAD = e.prioridad;
      PrintConceptDetail();
    }
  }
};

const ProcedureRegistration nom651{"WEL:NOM651", [](std::string_view) { NOM651().Run(); }};
const ProcedureRegistration nom650{"WEL:NOM650", [](std::string_view) { ConceptListing(NOM650).Run(); }};
const ProcedureRegistration nom653{"WEL:NOM653", [](std::string_view) { ConceptListing(NOM653).Run(); }};

}  // namespace
}  // namespace zelk
