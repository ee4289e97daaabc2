// Every report layout of the module shows its fixed texts and dates whole in the report's font,
// the fields of its page header at their pictures' full width, every number at its picture's
// widest value and every text at its picture's width of a wide name (docs/report.md, "Room for
// every value").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "rt/picture.h"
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

// A wide name as the payroll holds them: 35 characters, capitals and accents.
constexpr const char* kWideName = "Hernández Rodríguez María Guadalupe";

// What a value control must hold: a number picture's widest value (every place a digit, the sign
// place a minus), a time at its full width, a page number with every place used, or a text
// picture's width of the wide name. Empty for what has no fixed widest value.
std::string widest_value(const rt::report::Control& c) {
  if (c.kind != rt::report::ControlKind::String || c.picture.empty()) return {};
  const rt::Picture p = rt::Picture::parse(c.picture);
  switch (p.kind()) {
    case rt::Picture::Kind::Number: {
      const std::string t = rt::lower(rt::clip(rt::trim_left(c.picture)));
      const bool sign = t.find("n-") != std::string::npos;
      const int d = p.decimals();
      const int digits = p.width() - (sign ? 1 : 0) - (d > 0 ? d + 1 : 0);
      const std::string v =
          (sign ? "-" : "") + std::string(std::max(digits, 1), '9') + (d > 0 ? "." + std::string(d, '9') : "");
      return rt::clip(rt::trim_left(p.format(std::string_view(v))));
    }
    case rt::Picture::Kind::Time:
      return rt::clip(p.format(std::string_view("8640000")));
    case rt::Picture::Kind::Pattern: {
      int places = 0;
      for (char ch : c.picture) places += ch == '<' || ch == '#';
      return rt::clip(rt::trim_left(p.format(std::string_view(std::string(places, '9')))));
    }
    case rt::Picture::Kind::Text:
      return rt::cut(kWideName, static_cast<std::size_t>(p.width()));
    default:
      return {};
  }
}

struct LayoutFile {
  std::string module;
  rt::report::ReportLayout layout;
};

std::vector<LayoutFile> report_layouts() {
  std::vector<LayoutFile> out;
  for (const auto& entry : fs::directory_iterator(fs::path(ZELK_SOURCE_DIR) / "zelk" / "layouts")) {
    std::ifstream in(entry.path());
    const nlohmann::json file = nlohmann::json::parse(in);
    if (!file.contains("structures") || !file["structures"].contains("REPORT")) continue;
    LayoutFile f{entry.path().stem().string(), {}};
    EXPECT_TRUE(rt::report::parse_report(file["structures"]["REPORT"].dump(), f.layout)) << f.module;
    out.push_back(std::move(f));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.module < b.module; });
  return out;
}

const char* band_name(rt::report::BandKind k) {
  switch (k) {
    case rt::report::BandKind::PageHeader: return "page header";
    case rt::report::BandKind::PageFooter: return "page footer";
    case rt::report::BandKind::GroupHeader: return "group header";
    case rt::report::BandKind::GroupFooter: return "group footer";
    case rt::report::BandKind::Detail: return "detail";
    case rt::report::BandKind::ReportFooter: return "report footer";
  }
  return "";
}

TEST(ReportLayouts, FixedTextsDatesAndHeaderFieldsFitTheirBoxes) {
  const auto layouts = report_layouts();
  for (const auto& [module, layout] : layouts)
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
  EXPECT_GT(layouts.size(), 20u);
}

// The rule for every value: its widest text fits its box in the control's own font; a control
// marked "condensed": true fits it in the condensed face of that font's family instead (and only
// a control that needs it may be marked).
TEST(ReportLayouts, EveryValueHoldsItsPicturesWidestTextWhole) {
  for (const auto& [module, layout] : report_layouts())
    for (const rt::report::Band& band : layout.bands)
      for (const rt::report::Control& c : band.controls) {
        const std::string widest = widest_value(c);
        if (c.hidden || widest.empty()) continue;
        const rt::report::Font& lf = c.font ? *c.font : layout.font;
        const rt::report::WmfFont own = rt::report::page_font(lf);
        const std::string text = rt::report::to_cp1252(widest);
        const int box = c.at.w.value_or(0);
        if (box == 0) continue;  // as wide as its picture: the engine makes room
        const rt::report::WholeText whole = rt::report::whole_text(own, text, box);
        const int need_own = static_cast<int>(std::ceil(rt::report::text_width(own, text)));
        const int need_condensed = static_cast<int>(std::ceil(rt::report::text_width(rt::report::condensed(own), text)));
        const std::string where = module + ", " + band_name(band.kind) + ", " + c.use + " \"" + c.picture +
                                  "\" at x=" + std::to_string(c.at.x.value_or(0)) +
                                  " y=" + std::to_string(c.at.y.value_or(0)) + " (" + lf.face + " " +
                                  std::to_string(lf.size) + "): \"" + widest + "\" needs ";
        if (!c.condensed) {
          EXPECT_FALSE(whole.condensed || whole.overflows)
              << where << need_own << " of its " << box << ": widen the box by " << need_own - box
              << (need_condensed <= box ? std::string(" or mark it \"condensed\": true (") + std::to_string(need_condensed) +
                                              " in the condensed face)"
                                        : std::string(" (the condensed face needs ") + std::to_string(need_condensed) + ")");
        } else {
          EXPECT_FALSE(whole.overflows) << where << need_condensed << " of its " << box
                                        << " even in the condensed face: widen the box by " << need_condensed - box;
          EXPECT_TRUE(whole.condensed) << where << need_own << " of its " << box
                                       << " in its own face: it needs no \"condensed\" mark";
        }
      }
}

}  // namespace
