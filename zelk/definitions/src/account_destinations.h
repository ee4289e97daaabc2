// The destination text of an accounting account, shared by the listings of the accounting
// definitions: by account it is cut to the 30 characters the page shows, by concept it is whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelk {

inline constexpr std::size_t kDestinationCut = 30;
// The work buffer of the listings by concept: whole up to its 10039 characters, never beyond.
inline constexpr std::size_t kDestinationWhole = 10039;

// LoadAccountDestinations: the account's rows of PUCR in sequence order, each destination
// without its trailing blanks joined to the text so far without a separator, the text cut at
// `limit` characters after every join; "Contabilidad" when the text is blank. A refused
// statement is the stop box with " PUCR "; going on reads no destination.
std::string LoadAccountDestinations(std::string_view account, std::size_t limit);

}  // namespace zelk
