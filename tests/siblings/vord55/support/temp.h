#pragma once

#include <string>

namespace testsupport {
// A fresh folder under the test temp dir.
std::string temp_dir();
}  // namespace testsupport
