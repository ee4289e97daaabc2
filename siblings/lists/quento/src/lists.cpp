// QUENTO's selection lists: the elements of one code table, shared or per company. The table
// (and company) are the exchange buffer's, as the caller set them.
#include "lists/registry.h"
#include "lists/selection_list.h"
#include "quento/quento.h"
#include "vord55/tables_reference.h"

namespace quento {

void QUENTO_BRWDTS() {
  vord55::DTS_Record& dts = vord55::DTS;
  lists::run_table_list("QUENTO:BRWDTS", "BRWDTS", dts, vord55::DTS_DTSLLAVE, {dts.INDICE.clip()});
}

void QUENTO_BRWDTX() {
  vord55::DTX_Record& dtx = vord55::DTX;
  lists::run_table_list("QUENTO:BRWDTX", "BRWDTX", dtx, vord55::DTX_DTXLLAVE,
                        {dtx.CIA.clip(), dtx.INDICE.clip()});
}

namespace {
const lists::ListRegistration kBrwdts("QUENTO", "QUENTO:BRWDTS", &QUENTO_BRWDTS);
const lists::ListRegistration kBrwdtx("QUENTO", "QUENTO:BRWDTX", &QUENTO_BRWDTX);
}  // namespace

}  // namespace quento
