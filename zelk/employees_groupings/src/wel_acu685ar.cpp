// WEL:ACU685AR, "Agrupacion de Conceptos - Sumario Anual": one line per concept of a grouping with
// the hours, earnings and deductions of the whole period range and of the part of it that lies in
// the range's last year. Every counted row feeds a hidden detail; there is no export.
#include "grouping_report.h"
#include "rt/decimal.h"
#include "vord55/vord55.h"
#include "zelk/procedures.h"

namespace zelk {
namespace {

using namespace vord55;

class ACU685AR final : public GroupingReport {
 public:
  std::string_view ProcedureKey() const override { return "wel:acu685ar"; }
  std::string_view ProcedureName() const override { return "WEL:ACU685AR"; }
  std::string_view Module() const override { return "ZELK027"; }

 private:
  rt::Decimal<11, 2> LOC_HORAS, LOC_HRS_A;
  // Whole units: the valued amount rounded half away from zero.
  rt::Decimal<11, 0> LOC_DEV_A, LOC_DED_A;
  rt::CString<41> LOC_STRING;

  int LogoControl() const override { return 2; }

  void BindLocals(rt::Bindings& vars) override {
    GroupingReport::BindLocals(vars);
    vars.bind_value("LOC:HORAS", LOC_HORAS);
    vars.bind_value("LOC:HRS_A", LOC_HRS_A);
    vars.bind_value("LOC:DEV_A", LOC_DEV_A);
    vars.bind_value("LOC:DED_A", LOC_DED_A);
    vars.bind_value("LOC:STRING", LOC_STRING);
  }

  void SetUp() override {
    LOC_HORAS = 0;
    LOC_HRS_A = 0;
    LOC_DEV_A = 0;
    LOC_DED_A = 0;
    LOC_STRING = PeriodDatesText();
    GroupingReport::SetUp();
  }

  // Both sets of columns are valued from the value as read from the file.
  bool TakeRow() override {
    bool counts = false;
    LOC_DEVENGA = 0;
    LOC_DEDUCE = 0;
    LOC_HORAS = 0;
    const std::string period = RowPeriodText();
    if (period >= FirstPeriodText() && period <= LastPeriodText()) {
      counts = true;
      const GroupingValue v = ApplyGroupingRule(QCADL, ACU.CONCEPTO.view(), ACU.VALOR, CPT.TIPO.view());
      if (v.found) LOC_HORAS = ACU.HORAS;
      LOC_DEVENGA = v.devenga;
      LOC_DEDUCE = v.deduce;
    }
    LOC_DEV_A = 0;
    LOC_DED_A = 0;
    LOC_HRS_A = 0;
    if (ACU.ANO.str() == GLO_ANO_H.get().str()) {
      counts = true;
      const GroupingValue v = ApplyGroupingRule(QCADL, ACU.CONCEPTO.view(), ACU.VALOR, CPT.TIPO.view());
      if (v.found) LOC_HRS_A = ACU.HORAS;
      LOC_DEV_A = v.devenga;
      LOC_DED_A = v.deduce;
    }
    if (!counts) return true;
    if (!Print("?DETAIL1")) return false;
    if (WritesLineFile()) {
      Line()
          .text(ACU.CONCEPTO.view())
          .text(CPT.DESCRIPCION.view())
          .plain(LOC_HORAS.to_real())
          .plain(LOC_DEVENGA.to_real())
          .plain(LOC_DEDUCE.to_real())
          .plain(LOC_HRS_A.to_real())
          .plain(LOC_DEV_A.to_real())
          .plain(LOC_DED_A.to_real());
      AddLine();
    }
    return true;
  }

  void TakeRecord() override {
    ReportDataLoop();
    if (!WritesLineFile()) return;
    Line()
        .number("n015.2", LOC_HORAS)
        .number("n015", LOC_DEVENGA)
        .number("n015", LOC_DEDUCE)
        .number("n015.2", LOC_HRS_A)
        .number("n015.2", LOC_DEV_A)
        .number("n015.2", LOC_DED_A);
    AddLine();
  }
};

const ProcedureRegistration registration{"WEL:ACU685AR", [](std::string_view) { ACU685AR().Run(); }};

}  // namespace
}  // namespace zelk
