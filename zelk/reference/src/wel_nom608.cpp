// WEL:NOM608: the associations, one line per association in key order. The archetype of the
// reference listings: the member record alone.
#include "zelk/reference_listing.h"

namespace zelk {
namespace {

const ListingMember NOM608{
    .procedure = "WEL:NOM608",
    .primary = "ASO",
    .sort_key = "ASOLLAVE",
    .step_field = "ASO:ASOCIACION",
    .progress_field = "ASO:ASOCIACION",
    .line = {{"ASO:ASOCIACION"}, {"ASO:DESCRIPCION"}},
};
const ListingRegistration registration{NOM608};

}  // namespace
}  // namespace zelk
