// What the reports over the payroll results distributed by cost centre (RDV) take of a row,
// whether a view or their own statement reads it: the row for the shared steps, and the pieces
// of their lines.
#pragma once

#include "vord55/vord55.h"
#include "zelk/cost_centre_view.h"
#include "zelk/globals.h"

namespace zelk {

inline CostCentreRow RdvRow() {
  using vord55::RDV;
  return {RDV.CONCEPTO.view(), RDV.CCOSTO.view(), RDV.EMPLEADO.view(), &RDV.VALOR, RDV.HORAS,
          RDV.ANO.view(),      RDV.MES.view(),    RDV.PERIODO.view()};
}

// The row's cost centre with its description, and its employee with the name.
inline LineBuilder& RdvCostCentreText(LineBuilder& line) {
  return line.text(vord55::RDV.CCOSTO.view()).text(vord55::CCO.DESCRIPCION.view());
}
inline LineBuilder& RdvEmployeeText(LineBuilder& line) {
  return line.text(vord55::RDV.EMPLEADO.view()).text(GLO_APENMB.get().view());
}

}  // namespace zelk
