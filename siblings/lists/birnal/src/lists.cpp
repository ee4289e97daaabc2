// BIRNAL's selection lists: the employee's code tables.
#include "birnal/birnal.h"
#include "lists/registry.h"
#include "lists/selection_list.h"
#include "vord55/tables_reference.h"

namespace birnal {

// Starts from the key in the shared REL record and puts the chosen row back there, so the caller
// must set that record first.
void BIRN_BRWREL() {
  lists::run_table_list("BIRN:BRWREL", "BRWREL", vord55::REL, vord55::REL_RELLLAVE);
}

void BIRN_BRWRSI() {
  lists::run_table_list("BIRN:BRWRSI", "BRWRSI", vord55::RSI, vord55::RSI_RSILLAVE);
}

void BIRN_BRWCCF() {
  lists::run_table_list("BIRN:BRWCCF", "BRWCCF", vord55::CCF, vord55::CCF_CCFLLAVE);
}

void BIRN_BRWOFI() {
  lists::run_table_list("BIRN:BRWOFI", "BRWOFI", vord55::OFI, vord55::OFI_OFILLAVE);
}

namespace {
// These objects exist for their constructors, which enter the lists at start-up. The library name
// must equal the one birnal::call passes, or the list is not found.
const lists::ListRegistration kBrwrel("BIRNAL", "BIRN:BRWREL", &BIRN_BRWREL);
const lists::ListRegistration kBrwrsi("BIRNAL", "BIRN:BRWRSI", &BIRN_BRWRSI);
const lists::ListRegistration kBrwccf("BIRNAL", "BIRN:BRWCCF", &BIRN_BRWCCF);
const lists::ListRegistration kBrwofi("BIRNAL", "BIRN:BRWOFI", &BIRN_BRWOFI);
}  // namespace

}  // namespace birnal
