// What every classified report adds to its frame: the run's copy of GLO:QCL and its company
// (ClassifiedRun), the page header bound to that company, and the logo the company level's
// element names, shown from the next page on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "rt/text.h"
#include "zelk/classification.h"
#include "zelk/report_frame.h"

namespace zelk {

template <class Base>
class ClassifiedReport : public Base {
 protected:
  void BindLocals(rt::Bindings& vars) override {
    Base::BindLocals(vars);
    // The header shows the company of this run, which the company level may replace.
    vars.bind_value("GLO:EMPRESA", company_.EMPRESA);
    vars.bind_value("GLO:NIT", company_.NIT);
  }

  // Takes the copy of GLO:QCL the run's groups come from; the company is the process's until the
  // company level replaces it.
  void BeginClassifiedRun() { run_.emplace(company_); }

  // A logo that the company level's element names is shown from the next page on, as the frame
  // shows KEP:LOGO: when it is an image file that exists; otherwise the report's own again.
  void TakeCompanyLogo() {
    if (!company_.logo_changed) return;
    company_.logo_changed = false;
    auto shown = [this](const std::string& file) {
      std::error_code ec;
      const std::string path = rt::cut(rt::clip(file), 254);
      return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
             this->report().set_image(this->LogoControl(), path);
    };
    if (!shown(company_.LOGO.str()) && !shown(company_.own_logo))
      this->report().reset_image(this->LogoControl());
  }

 private:
  ReportCompany company_;
  std::optional<ClassifiedRun> run_;
};

}  // namespace zelk
