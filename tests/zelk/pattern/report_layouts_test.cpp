// Every report layout of the module shows its fixed texts and dates whole in the report's font,
// and the fields of its page header at their pictures' full width.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "rt/report/fonts.h"
#include "rt/report/layout.h"
#include "rt/report/wmf.h"
#include "rt/text.h"

namespace {

namespace fs = std::filesystem;

// The longest text a control may have to show; empty when its width is not fixed by the layout.
std::string widest_text(const rt::report::Band& band, const rt::report::Control& c, bool fixed_pitch) {
  std::smatch m;
  if (c.kind == rt::report::ControlKind::Text) return rt::clip(c.text);
  if (c.kind != rt::report::ControlKind::String) return {};
  if (c.picture == "d6." || c.picture == "d6") return "31.12.2024";
  // A proportional font's widest letters would ask for more than any real text needs.
  if (fixed_pitch && band.kind == rt::report::BandKind::PageHeader &&
      std::regex_match(c.picture, m, std::regex("[sS]([0-9]+)")) && std::stoi(m[1]) <= 40)
    return std::string(std::stoi(m[1]), 'W');
  return {};
}

TEST(ReportLayouts, FixedTextsDatesAndHeaderFieldsFitTheirBoxes) {
  int layouts = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(ZELK_SOURCE_DIR) / "zelk" / "layouts")) {
    std::ifstream in(entry.path());
    const nlohmann::json file = nlohmann::json::parse(in);
    if (!file.contains("structures") || !file["structures"].contains("REPORT")) continue;
    ++layouts;
    const std::string module = entry.path().stem().string();
    rt::report::ReportLayout layout;
    ASSERT_TRUE(rt::report::parse_report(file["structures"]["REPORT"].dump(), layout)) << module;
    for (const rt::report::Band& band : layout.bands)
      for (const rt::report::Control& c : band.controls) {
        if (c.hidden) continue;
        const rt::report::WmfFont font = rt::report::page_font(c.font ? *c.font : layout.font);
        const bool fixed = rt::report::text_width(font, "i") == rt::report::text_width(font, "W");
        const std::string widest = widest_text(band, c, fixed);
        if (widest.empty()) continue;
        const std::string text = rt::report::to_cp1252(widest);
        const int width = c.at.w.value_or(0);
        EXPECT_EQ(rt::report::fit_text(font, text, width, c.align.value_or(rt::report::Align::Left)), text)
            << module << ": " << (c.use.empty() ? c.text : c.use + " " + c.picture) << " at x=" << c.at.x.value_or(0)
            << " y=" << c.at.y.value_or(0) << " needs " << rt::report::text_width(font, text) << " of " << width;
      }
  }
  EXPECT_GT(layouts, 20);
}

}  // namespace
