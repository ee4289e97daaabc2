// Every report case file of cases/, end to end.
#include "report_case_runner.h"

namespace zelktest {

ZELK_REPORT_CASES(ZELK_SOURCE_DIR "/tests/zelk/costcentre_distribution/cases");

}  // namespace zelktest
