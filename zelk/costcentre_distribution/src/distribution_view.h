// The view-driven reports over the payroll results distributed by cost centre (RDV): by cost
// centre (WEL:RDV672R, WEL:RDV676R, WEL:RDV678R: the view in the order of its order text, the
// cost-centre range in the filter and the period range tested per row) or by period
// (WEL:RDV675R, WEL:RDV677R: the view along RDV:RDVLLAVE6, the period range in the filter, the
// cost-centre range and the calendar tested per row). Each row's cost centre and employee come
// with it through the view; the row is tested, valued, and feeds a hidden detail, so that only
// the group lines print. Each report states its order, grouping and first LineFile line.
#pragma once

#include "distribution_row.h"
#include "rt/text.h"
#include "vord55/vord55.h"
#include "zelk/cost_centre_view.h"
#include "zelk/globals.h"

namespace zelk {

class DistributionViewReport : public CostCentreViewReport {
 protected:
  // Along the key, grouped by period first.
  virtual bool ByPeriod() const { return false; }

  CostCentreRow Row() override { return RdvRow(); }

  void BindLocals(rt::Bindings& vars) override {
    CostCentreViewReport::BindLocals(vars);
    vars.bind_value("LOC:PERIODO", LOC_PERIODO);
  }

  void BindFilterNames(rt::Bindings& names) override {
    using vord55::GLO_CLASE_NOM, vord55::GLO_TIPO_NOM;
    if (ByPeriod()) {
      names.bind("glo:tipo_nom", &GLO_TIPO_NOM);
      names.bind("glo:clase_nom", &GLO_CLASE_NOM);
      bind_period_names(names, "glo:prd_h");
      bind_cost_centre_names(names);
    } else {
      bind_cost_centre_names(names);
      bind_period_names(names);
      names.bind("GLO:TIPO_NOM", &GLO_TIPO_NOM);
      names.bind("GLO:CLASE_NOM", &GLO_CLASE_NOM);
    }
  }

  rt::data::Status OpenFiles() override { return OpenDistributionFiles(false); }
  void CloseFiles() override { CloseDistributionFiles(false); }

  void SetUp() override { ReadPayroll(); }

  // A row without its cost centre or employee comes with that record cleared.
  ReportDriver Driver() override {
    using namespace vord55;
    ReportDriver d;
    d.primary = &Access_RDV;
    d.relation = &Relate_RDV;
    if (ByPeriod()) {
      d.sort_key = &RDV_RDVLLAVE6;
      d.step_key = "RDV:TIPO_NOM";
    }
    d.joins = {{&Access_CCO, &CCO_CCOLLAVE}, {&Access_EMP, &EMP_EMPLLAVE}};
    return d;
  }

  bool BuildFilter(std::string& filter, std::string& order) override {
    if (ByPeriod()) {
      filter =
          "RDV:TIPO = glo:tipo_nom and rdv:clase = glo:clase_nom and rdv:ano & rdv:mes & rdv:periodo >= "
          "glo:ano_d & "
          "glo:mes_d & glo:prd_d and rdv:ano & rdv:mes & rdv:periodo <= glo:ano_h & glo:mes_h & glo:prd_h";
      order.clear();
    } else {
      filter =
          "RDV:TIPO = glo:tipo_nom and rdv:clase = glo:clase_nom and RDV:ccosto >= glo:ccosto_d and "
          "RDV:ccosto <= "
          "glo:Ccosto_h";
      order = "rdv:tipo,rdv:clase,rdv:ccosto,rdv:empleado,rdv:concepto";
    }
    return true;
  }

  // The range the filter leaves to the row; visibility; the employee's name; the grouping line
  // where the report has one; the concept; the calendar row of the reports by period.
  bool AcceptRow(const CostCentreRow& row) override {
    using namespace vord55;
    if (!(ByPeriod() ? InCostCentreRange(row) : InPeriodRange(row))) return false;
    if (!Visible(row)) return false;
    GLO_APENMB = EmployeeDisplayName(EMP.APELLIDO.view(), EMP.NOMBRE.view());
    if (HasGrouping() && !read_grouping_line(row.concepto)) return false;
    ReadConcept(row);
    if (ByPeriod() && !InCalendar(row)) return false;
    LOC_PERIODO = std::string(row.ano) + std::string(row.mes) + std::string(row.periodo);
    return true;
  }

  bool SecondLine(LineBuilder& line) override {
    PicturedValues(line);
    return true;
  }

 private:
  // The period group's value: year, month and period, so that a group starts again whenever one
  // of them changes.
  rt::CString<11> LOC_PERIODO;

  static bool InPeriodRange(const CostCentreRow& row) {
    const std::string period = std::string(row.ano) + std::string(row.mes) + std::string(row.periodo);
    return rt::compare_padded(period,
                              GLO_ANO_D.get().str() + GLO_MES_D.get().str() + GLO_PRD_D.get().str()) >= 0 &&
           rt::compare_padded(period,
                              GLO_ANO_H.get().str() + GLO_MES_H.get().str() + GLO_PRD_H.get().str()) <= 0;
  }
  static bool InCostCentreRange(const CostCentreRow& row) {
    return rt::compare_padded(row.ccosto, GLO_CCOSTO_D.get().view()) >= 0 &&
           rt::compare_padded(row.ccosto, GLO_CCOSTO_H.get().view()) <= 0;
  }
};

}  // namespace zelk
