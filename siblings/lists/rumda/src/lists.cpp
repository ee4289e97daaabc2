// RUMDA's selection list of policies.
#include "lists/registry.h"
#include "lists/selection_list.h"
#include "rumda/rumda.h"
#include "vord55/globals.h"
#include "vord55/tables_reference.h"

namespace rumda {

// The policies of one type, in any case (so that it offers what the reports list with UPPER), by
// the type's key; without a type, every policy by its code.
void RUMDA_SLCPLT() {
  std::string type = vord55::GLO_TIPOPLT.get().clip();
  if (type.empty()) {
    lists::run_table_list("RUMDA:SLCPLT", "SLCPLT", vord55::PLT, vord55::PLT_PLTLLAVE);
    return;
  }
  lists::run_table_list("RUMDA:SLCPLT", "SLCPLT", vord55::PLT, vord55::PLT_PLTLLAVE2, {type}, true);
}

namespace {
const lists::ListRegistration kSlcplt("RUMDA", "RUMDA:SLCPLT", &RUMDA_SLCPLT);
}  // namespace

}  // namespace rumda
