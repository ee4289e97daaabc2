// TELVIN's selection lists: payrolls and payroll periods.
#include "lists/registry.h"
#include "lists/selection_list.h"
#include "telvin/telvin.h"
#include "vord55/tables_payroll.h"

namespace telvin {

void NOM_SLCNOM() {
  lists::run_table_list("NOM:SLCNOM", "SLCNOM", vord55::NOM, vord55::NOM_NOMLLAVE);
}

// The periods of one payroll: the one the period buffer holds. Before any period was read on this
// thread it holds none, and every payroll's periods are offered rather than an empty list.
void NOM_SLCCPR1() {
  vord55::CPR_Record& cpr = vord55::CPR;
  std::vector<std::string> payroll;
  if (!cpr.TIPO_NOM.clip().empty() || !cpr.CLASE_NOM.clip().empty())
    payroll = {cpr.TIPO_NOM.clip(), cpr.CLASE_NOM.clip()};
  lists::run_table_list("NOM:SLCCPR1", "SLCCPR1", cpr, vord55::CPR_CPRLLAVE, std::move(payroll));
}

namespace {
const lists::ListRegistration kSlcnom("TELVIN", "NOM:SLCNOM", &NOM_SLCNOM);
const lists::ListRegistration kSlccpr1("TELVIN", "NOM:SLCCPR1", &NOM_SLCCPR1);
}  // namespace

}  // namespace telvin
