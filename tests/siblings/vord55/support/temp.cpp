/*
 * Takes the folder from the shared scratch helper, under "vord55".
 */
#include "temp.h"

#include "scratch_dir.h"

namespace testsupport {
std::string temp_dir() { return testcommon::scratch_dir("vord55"); }
}  // namespace testsupport
