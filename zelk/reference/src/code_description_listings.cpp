// The code-and-description listings: departments, cost centres, areas, salary-raise reasons,
// payroll dispatches and trades, each one line per row of its table in key order. Departments,
// cost centres and areas show only the rows the user may see; cost centres and trades export.
#include "zelk/reference_listing.h"

namespace zelk {
namespace {

// The member is plain data for the shared listing code, and a field left out keeps its default
// from ListingMember. The visibility slot and the visibility field are set together: one without
// the other would not say which value of the row is to be tested.
const ListingMember NOM605{
    .procedure = "WEL:NOM605",
    .primary = "DPT",
    .sort_key = "DPTLLAVE",
    .step_field = "DPT:DPTO",
    .progress_field = "DPT:DPTO",
    .visibility_slot = 18,
    .visibility_field = "DPT:DPTO",
    .line = {{"DPT:DPTO"}, {"DPT:DESCRIPCION"}},
};

// The export holds two parallel lists of three: the headings with their pictures, and the fields.
// They pair by position, so "CENTRO DE COSTO" belongs to CCO:CCOSTO and "CóDIGO CONTABLE" to
// CCO:COD_CONTABLE. A column added to one list needs its partner at the same place in the other.
const ListingMember NOM606{
    .procedure = "WEL:NOM606",
    .primary = "CCO",
    .sort_key = "CCOLLAVE",
    .step_field = "CCO:CCOSTO",
    .progress_field = "CCO:CCOSTO",
    .visibility_slot = 19,
    .visibility_field = "CCO:CCOSTO",
    .cancel_rights = true,
    .line = {{"CCO:CCOSTO"}, {"CCO:DESCRIPCION"}, {"CCO:COD_CONTABLE"}},
    .grid_export =
        ListingExport{"Report the CCO",
                      {{"CENTRO DE COSTO", "@s20"}, {"DESCRIPCION", "@s60"}, {"CóDIGO CONTABLE", "@s30"}},
                      {"CCO:CCOSTO", "CCO:DESCRIPCION", "CCO:COD_CONTABLE"}},
};

const ListingMember NOM607{
    .procedure = "WEL:NOM607",
    .primary = "ARE",
    .sort_key = "ARELLAVE",
    .step_field = "ARE:AREA",
    .progress_field = "ARE:AREA",
    .visibility_slot = 8,
    .visibility_field = "ARE:AREA",
    .cancel_rights = true,
    .line = {{"ARE:AREA"}, {"ARE:DESCRIPCION"}},
};

const ListingMember NOM619{
    .procedure = "WEL:NOM619",
    .primary = "TMT",
    .sort_key = "TMTLLAVE",
    .step_field = "TMT:COD_MOTIVO",
    .progress_field = "TMT:COD_MOTIVO",
    .line = {{"TMT:COD_MOTIVO"}, {"TMT:MOTIVO"}},
};

// The line begins with ENV:DLL_GEN although stepping and progress follow ENV:ENVIO; the print
// order is independent of the key.
const ListingMember NOM620{
    .procedure = "WEL:NOM620",
    .primary = "ENV",
    .sort_key = "ENVLLAVE",
    .step_field = "ENV:ENVIO",
    .progress_field = "ENV:ENVIO",
    .line = {{"ENV:DLL_GEN"}, {"ENV:ENVIO"}, {"ENV:DESCRIPCION"}, {"ENV:MODULO_"}, {"ENV:DLL_USER"}},
};

const ListingMember NOMRPTOFI{
    .procedure = "WEL:NOMRPTOFI",
    .primary = "OFI",
    .sort_key = "OFILLAVE",
    .step_field = "OFI:OFICIO",
    .progress_field = "OFI:OFICIO",
    .cancel_rights = true,
    .line = {{"OFI:OFICIO"}, {"OFI:DESCRIPCION"}},
    .grid_export = ListingExport{"Report the OFI",
                                 {{"CóDIGO DEL OFICIO", "@s12"}, {"DESCRIPCIóN DEL OFICIO", "@s150"}},
                                 {"OFI:OFICIO", "OFI:DESCRIPCION"}},
};

// Objects of one source file are initialised in the order of their definition, so this array has
// to stay below the members it takes. The members are local to this file, and one not entered here
// cannot be reached from elsewhere.
const ListingRegistration registrations[] = {ListingRegistration{NOM605}, ListingRegistration{NOM606},
                                             ListingRegistration{NOM607}, ListingRegistration{NOM619},
                                             ListingRegistration{NOM620}, ListingRegistration{NOMRPTOFI}};

}  // namespace
}  // namespace zelk
