// The grouping listings of the reference listing procedure: WEL:HRM631, the groupings master in
// code order, and WEL:NOM652A, concept by concept the groupings it belongs to with its sign and
// percentage, under a header per concept. A concept the user may not see leaves no trace; a line
// whose grouping or concept is missing is kept with a blank description.
#include "zelk/reference_listing.h"

namespace zelk {
namespace {

using Unmatched = rt::data::View::Unmatched;

const ListingMember HRM631{
    .procedure = "WEL:HRM631",
    .primary = "AGR",
    .sort_key = "AGRLLAVE",
    .step_field = "AGR:AGRUPACION",
    .progress_field = "AGR:AGRUPACION",
    .line = {{"AGR:AGRUPACION"}, {"AGR:DESCRIPCION"}, {"AGR:TIPO"}},
};

// The progress text names the grouping although the walk goes by concept; the LineFile line
// carries no concept code, as the files read from it expect.
const ListingMember NOM652A{
    .procedure = "WEL:NOM652A",
    .primary = "CAD",
    .sort_key = "CADLLAVE1",
    .joins = {{"AGC", "AGCLLAVE", Unmatched::Kept}, {"CPT", "CPTLLAVE", Unmatched::Kept}},
    .step_field = "CAD:CONCEPTO",
    .progress_field = "CAD:AGRUPACION",
    .visibility_slot = 3,
    .visibility_field = "CAD:CONCEPTO",
    .line = {{"CAD:AGRUPACION"}, {"AGC:DESCRIPCION"}, {"CAD:SIGNO"}, {"CAD:PORCENT", "@n015.2"}},
};

const ListingRegistration registrations[] = {ListingRegistration{HRM631}, ListingRegistration{NOM652A}};

}  // namespace
}  // namespace zelk
