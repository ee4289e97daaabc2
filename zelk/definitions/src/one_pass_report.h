// The reports of this folder that run once over the system-variable row "Rpt:Logo" and read
// their rows through statements of their own in that one record.
#pragma once

#include <string>

#include "zelk/report_frame.h"

namespace zelk {

template <class Base>
class OnePassReport : public Base {
 public:
  using Base::Base;

 protected:
  ReportDriver Driver() override { return OnePassDriver(); }
  bool BuildFilter(std::string& filter, std::string&) override {
    filter = one_pass_filter();
    return true;
  }
};

}  // namespace zelk
