// A small payroll made by the tests: two payrolls, three periods, three concepts, three employees,
// their accumulated values, histories, distributions, equipment and generic tables.
#pragma once

#include <memory>
#include <string>

#include "vord55/fixture.h"

namespace testsupport {

std::unique_ptr<vord55::Fixture> payroll_fixture(const std::string& dir);

}  // namespace testsupport
