// What the web host's average-salary detail needs besides the window, the report and the request
// (kep55/web_request.h): the result file it gets, and one call at a time per user.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "rt/text.h"

namespace zelk {

// The user's result file: KEP:PATHVESTRAL (which ends in "/"), "RptO_salpro91", GLO:USUARIO and
// ".txt". False, with the reason for the run log, when the folder is not set, the user is not a
// plain file name (ASCII letters, digits, "_", "-", "." and not beginning with ".") or the name is
// longer than the 60 characters KEP:TMPFILE holds (a cut name would be another file).
bool WebResultFileName(std::string& name, std::string& why);

// Held for a whole web call: two calls of the same user (who share one result file) run one
// after the other.
std::unique_lock<std::mutex> LockWebCallsOf(std::string_view user);

}  // namespace zelk
