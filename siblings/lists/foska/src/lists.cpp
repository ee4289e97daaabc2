// FOSKA's selection lists: concepts, employees, concept groupings.
#include "foska/foska.h"
#include "lists/registry.h"
#include "lists/selection_list.h"
#include "vord55/tables_payroll.h"

namespace foska {

void FSK_SLCCPT() {
  lists::run_table_list("FSK:SLCCPT", "SLCCPT", vord55::CPT, vord55::CPT_CPTLLAVE);
}

// Reads the same table by the same key as FSK_SLCEMP; a change to the rows or their order belongs
// in both.
void FSK_SLCEMPN() {
  lists::run_table_list("FSK:SLCEMPN", "SLCEMPN", vord55::EMP, vord55::EMP_EMPLLAVE);
}

void FSK_SLCEMP() {
  lists::run_table_list("FSK:SLCEMP", "SLCEMP", vord55::EMP, vord55::EMP_EMPLLAVE);
}

void FSK_BRWAGC() {
  lists::run_table_list("FSK:BRWAGC", "BRWAGC", vord55::AGC, vord55::AGC_AGCLLAVE);
}

namespace {
// Static objects, constructed as the library initialises. The quoted name is what callers look up,
// so renaming the function leaves it valid while changing the text does not.
const lists::ListRegistration kSlccpt("FOSKA", "FSK:SLCCPT", &FSK_SLCCPT);
const lists::ListRegistration kSlcempn("FOSKA", "FSK:SLCEMPN", &FSK_SLCEMPN);
const lists::ListRegistration kSlcemp("FOSKA", "FSK:SLCEMP", &FSK_SLCEMP);
const lists::ListRegistration kBrwagc("FOSKA", "FSK:BRWAGC", &FSK_BRWAGC);
}  // namespace

}  // namespace foska
