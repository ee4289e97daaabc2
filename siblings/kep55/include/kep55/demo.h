// The demo database: the payroll of VORD55's demo writer and KEP55's demo users and rights.
#pragma once

#include <string>

#include "rt/data/status.h"
#include "vord55/demo.h"

namespace kep55 {

rt::data::Status write_demo_database(const std::string& path, int scale, vord55::DemoStats* stats = nullptr);

}  // namespace kep55
