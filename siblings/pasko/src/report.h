// Where PASKO reports what went wrong: the error manager the module gave it at start-up.
#pragma once

#include <string_view>

namespace pasko::detail {

void report(int code, std::string_view text, std::string_view file = {});

}  // namespace pasko::detail
