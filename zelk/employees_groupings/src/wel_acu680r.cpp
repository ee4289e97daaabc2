// WEL:ACU680R, "Agrupacion de Conceptos Detallado": the accumulated values of one concept grouping
// between two payroll periods, one line per payroll period of each concept with its calendar data,
// a concept total and a running general total. Every row feeds a hidden detail.
#include "grouping_report.h"
#include "rt/decimal.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class ACU680R final : public GroupingReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu680r"; }
  std::string_view ProcedureName() const override { return "WEL:ACU680R"; }
  std::string_view Module() const override { return "ZELK026"; }

 private:
  rt::CString<21> LOC_LastPeriod;
  rt::data::FetchMemo<CPR_Record> periods_;  // the calendar rows read in this run

  int LogoControl() const override { return 2; }
  bool CompactDriverFilter() const override { return true; }

  void TakeRecord() override {
    LOC_LastPeriod = "";
    GroupingReport::TakeRecord();
  }

  // The calendar of the row's period, read again only when the period changes.
  void RowPeriod() override {
    const std::string period =
        ACU.TIPO_NOM.clip() + ACU.CLASE_NOM.clip() + ACU.ANO.clip() + ACU.MES.clip() + ACU.PERIODO.clip();
    if (period == LOC_LastPeriod.clip()) return;
    read_row_period(periods_);
    LOC_LastPeriod = period;
  }

  bool HasExport() const override { return true; }

  void FillExportColumns() override {
    static const std::vector<ExportColumn> columns = {{"CONCEPTO", "@s4"}, {"DESCRIPCION", "@s60"},
                                                      {"HORAS", "@n-9.2"}, {"devenga", "@n-11"},
                                                      {"deduce", "@n-11"}, {"neto", "@n-11"}};
    Export().FillExportColumns(columns, "Reporte Agrupacion de Conceptos Detallado");
  }

  void AddExportRow() override {
    Export().AddExportRow(ExportQueues::Row()
                              .text(ACU.CONCEPTO.view())
                              .text(CPT.DESCRIPCION.view())
                              .number(ACU.HORAS)
                              .number(LOC_DEVENGA)
                              .number(LOC_DEDUCE)
                              .number(LOC_NETO));
  }
};

const ProcedureRegistration registration{"WEL:ACU680R", [](std::string_view) { ACU680R().Run(); }};

}  // namespace
}  // namespace zelk
