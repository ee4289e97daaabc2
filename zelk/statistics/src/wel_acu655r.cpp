// WEL:ACU655R, "Resumen Anual de Conceptos" summary: per classification group one line per
// concept, the running totals in the page footer, and one export row and LineFile line per
// concept over the whole report.
#include "annual_summary.h"
#include "pasko/pasko.h"
#include "rt/queue.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

// One row of the summary: a concept with its description and its four sums. Two columns are named
// DEVENGA and DEDUCE while their members are DEVENG and DEDUCC, so the layout gives those names
// explicitly; renaming a member must not change the column name.
struct QRESU_t {
  using Self = QRESU_t;
  rt::CString<5> CONCEPTO;
  rt::CString<61> DESCRRIPCION;
  rt::REAL HORAS = 0, DEVENG = 0, DEDUCC = 0, NETO = 0;
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QRESU",
        {RT_F(CONCEPTO), RT_F(DESCRRIPCION), RT_F(HORAS), rt::field<Self>("DEVENGA", &Self::DEVENG),
         rt::field<Self>("DEDUCE", &Self::DEDUCC), RT_F(NETO)}};
    return l;
  }
};

// Rows are found by CONCEPTO alone; the description and the sums take no part in the search.
const rt::Key<QRESU_t>& qresu_key() {
  static const rt::Key<QRESU_t> key{&QRESU_t::CONCEPTO};
  return key;
}

class ACU655R final : public AnnualSummaryReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu655r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU655R"; }
  std::string_view Module() const override { return "ZELK056"; }

 private:
  // Emptied in Closing and not at a change of group, so it covers the whole report.
  rt::Queue<QRESU_t> QRESU;

  void SetUp() override {
    AnnualSummaryReport::SetUp();
    // Read as every run reads it; nothing depends on its value.
    pasko::LEERVSV("Wel:acu655r", 0, "Motor", "Alfanumerica", "");
  }

  std::string_view HeadingLine() const override {
    return "Concepto ,Descripcion ,Horas,Devengados,Deduciones,Neto,";
  }

  void RowStep() override {
    // The first lambda sets the field that qresu_key searches by, the second the description,
    // which is not part of the key. The four amounts stand in the order of the record's REAL
    // fields, which must be kept when one is added.
    AccumulateSummary(
        QRESU, qresu_key(), [](QRESU_t& q) { q.CONCEPTO = CPT.CONCEPTO.view(); },
        [](QRESU_t& q) { q.DESCRRIPCION = CPT.DESCRIPCION.view(); },
        {ACU.HORAS, LOC_DEVENGA.to_real(), LOC_DEDUCE.to_real(), LOC_NETO.to_real()});
  }

  void Closing() override {
    EmitSummaryRows(QRESU, [this](const QRESU_t& e) {
      Export().AddExportRow(ExportQueues::Row()
                                .text(e.CONCEPTO.view())
                                .text(e.DESCRRIPCION.view())
                                .number(e.HORAS)
                                .number(e.DEVENG)
                                .number(e.DEDUCC)
                                .number(e.NETO));
      // Leaves this lambda only: the remaining concepts still get their export rows when no line
      // file is written.
      if (!WritesLineFile()) return;
      Line()
          .text(e.CONCEPTO.view())
          .text(e.DESCRRIPCION.view())
          .plain(e.HORAS)
          .plain(e.DEVENG)
          .plain(e.DEDUCC)
          .plain(e.NETO);
      AddLine();
    });
    // Freed after the rows have been emitted, because they are read from the queue.
    QRESU.free();
  }

  bool HasExport() const override { return true; }
  void FillExportColumns() override {
    // The six columns match the six values of AddExportRow in Closing by position, so a change in
    // one needs the same change in the other.
    static const std::vector<ExportColumn> columns = {{"CONCEPTO", "@s4"},      {"DESCRIPCION", "@s40"},
                                                      {"HORAS", "@n-9.2"},      {"Devengados", "@n-18"},
                                                      {"Deducciones", "@n-18"}, {"neto", "@n-18"}};
    Export().FillExportColumns(columns, "Reporte Resumen Anual de Concepto Sumario");
  }
};

// Each call builds its own report object, so no sums carry over from an earlier run.
const ProcedureRegistration registration{"WEL:ACU655R", [](std::string_view) { ACU655R().Run(); }};

}  // namespace
}  // namespace zelk
