// The listings with a class break: the cities under their department, and the tax and seniority
// brackets under their class, each group opened by a header with the class row of its records.
// A department without cities has nothing to list; a bracket whose class row is missing is listed
// under blank class texts.
#include "zelk/reference_listing.h"

namespace zelk {
namespace {

using Unmatched = rt::data::View::Unmatched;

const ListingMember RPTCIU{
    .procedure = "WEL:RPTCIU",
    .primary = "DEP",
    .sort_key = "DEPLLAVE",
    .joins = {{"CIU", "CIULLAVE1", Unmatched::Dropped}},
    .step_field = "DEP:DPTO",
    .progress_field = "CIU:CIUDAD",
    .cancel_rights = true,
    .line = {{"CIU:CIUDAD"}, {"CIU:NOMBRE"}},
};

const ListingMember NOM614{
    .procedure = "WEL:NOM614",
    .primary = "TIM",
    .sort_key = "TIMLLAVE",
    .joins = {{"CTI", "CTILLAVE", Unmatched::Kept}},
    .open_related = true,
    .step_field = "TIM:CLASE_TIMP",
    .progress_field = "TIM:CLASE_TIMP",
    .cancel_rights = true,
    .line = {{"TIM:LIMITE_INF", "@n015"},
             {"TIM:LIMITE_SUP", "@n015"},
             {"TIM:VAR_IMP_01", "@n015"},
             {"TIM:VAR_IMP_02", "@n015"},
             {"TIM:VAR_IMP_03", "@n015"}},
};

const ListingMember NOM616{
    .procedure = "WEL:NOM616",
    .primary = "TAG",
    .sort_key = "TAGLLAVE",
    .joins = {{"CTA", "CTALLAVE", Unmatched::Kept}},
    .open_related = true,
    .step_field = "TAG:CLASE_ANTG",
    .progress_field = "TAG:CLASE_ANTG",
    .line = {{"TAG:LIMITE_INF", "@n015"},
             {"TAG:LIMITE_SUP", "@n015"},
             {"TAG:VAR_ANTG_01", "@n015.2"},
             {"TAG:TP_PRIM"}},
};

const ListingRegistration registrations[] = {ListingRegistration{RPTCIU}, ListingRegistration{NOM614},
                                             ListingRegistration{NOM616}};

}  // namespace
}  // namespace zelk
