// What the reports over the payroll results distributed by cost centre (RDV) take of a row,
// whether a view or their own statement reads it: the row for the shared steps, and the pieces
// of their lines.
#pragma once

#include "rt/data/manager.h"
#include "vord55/vord55.h"
#include "zelk/cost_centre_view.h"
#include "zelk/globals.h"

namespace zelk {

inline CostCentreRow RdvRow() {
  using vord55::RDV;
  return {RDV.CONCEPTO.view(), RDV.CCOSTO.view(), RDV.EMPLEADO.view(), &RDV.VALOR,
          RDV.HORAS,           RDV.ANO.view(),    RDV.MES.view(),      RDV.PERIODO.view()};
}

// The row's cost centre with its description, and its employee with the name.
inline LineBuilder& RdvCostCentreText(LineBuilder& line) {
  return line.text(vord55::RDV.CCOSTO.view()).text(vord55::CCO.DESCRIPCION.view());
}
inline LineBuilder& RdvEmployeeText(LineBuilder& line) {
  return line.text(vord55::RDV.EMPLEADO.view()).text(GLO_APENMB.get().view());
}

// The row's cost centre, employee and concept with their texts.
inline LineBuilder& RdvConceptText(LineBuilder& line) {
  return RdvEmployeeText(RdvCostCentreText(line))
      .text(vord55::RDV.CONCEPTO.view())
      .text(vord55::CPT.DESCRIPCION.view());
}

// CAD with its related files, VSV with its related files when the report runs once over it, and
// RDV, through their relations; CPT, CPR, NOM, CCO and EMP put to use.
inline rt::data::Status OpenDistributionFiles(bool one_pass) {
  using namespace vord55;
  Relate_CAD.SetOpenRelated();
  if (one_pass) Relate_VSV.SetOpenRelated();
  for (rt::data::RelationManager* r : {&Relate_CAD, one_pass ? &Relate_VSV : nullptr, &Relate_RDV})
    if (r)
      if (rt::data::Status st = r->Open(); !st) return st;
  for (rt::data::FileManager* f : {&Access_CPT, &Access_CPR, &Access_NOM, &Access_CCO, &Access_EMP})
    if (rt::data::Status st = f->UseFile(); !st) return st;
  return {};
}
inline void CloseDistributionFiles(bool one_pass) {
  vord55::Relate_CAD.Close();
  if (one_pass) vord55::Relate_VSV.Close();
  vord55::Relate_RDV.Close();
}

}  // namespace zelk
