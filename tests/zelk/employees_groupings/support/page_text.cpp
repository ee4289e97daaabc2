/*
 * Finds texts on a metafile page by position and checks that a period range stands under its
 * caption. The caption is one text, so the place of a word inside it is worked out from the width
 * of what precedes it in that text's font. The range is several texts, gathered by their shared y
 * and sorted by x. The check then compares both results in page units.
 */
#include "page_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rt/report/fonts.h"
#include "rt/text.h"

namespace zelktest {

std::pair<int, int> caption_columns(const rt::report::WmfPage& page) {
  for (const auto& op : page.ops) {
    if (op.kind != rt::report::WmfOp::Kind::Text || op.text.rfind("Seleccion ", 0) != 0) continue;
    const std::size_t d = op.text.find("Desde"), h = op.text.find("Hasta");
    if (d == std::string::npos || h == std::string::npos) continue;
    const rt::report::WmfFont& f = page.fonts.at(op.font);
    return {op.x + int(rt::report::text_width(f, op.text.substr(0, d))),
            op.x + int(rt::report::text_width(f, op.text.substr(0, h)))};
  }
  return {-1, -1};
}

std::vector<PlacedText> line_after(const rt::report::WmfPage& page, const std::string& label) {
  int y = -1, from = 0;
  // When the label occurs more than once the last one counts; when it is absent, y stays -1.
  for (const auto& op : page.ops)
    if (op.kind == rt::report::WmfOp::Kind::Text && rt::clip(op.text) == label) y = op.y, from = op.x;
  std::vector<PlacedText> out;
  for (const auto& op : page.ops) {
    const std::string t = rt::clip(op.text);
    if (op.kind == rt::report::WmfOp::Kind::Text && op.y == y && op.x > from && !t.empty())
      out.push_back({op.x, op.x + int(rt::report::text_width(page.fonts.at(op.font), t)), t});
  }
  std::sort(out.begin(), out.end(), [](const PlacedText& a, const PlacedText& b) { return a.x < b.x; });
  return out;
}

void ExpectPeriodsUnderCaption(const rt::report::WmfPage& page, const std::string& label) {
  SCOPED_TRACE(label);
  const auto [desde, hasta] = caption_columns(page);
  // A page without the caption gives -1 and stops the check here, before positions are compared.
  ASSERT_GT(desde, 0);
  const std::vector<PlacedText> texts = line_after(page, label);
  const std::size_t n = 3;
  // Indexes 0 to 2 are the first period's year, month and period; 3 to 5 are the last one's.
  ASSERT_EQ(texts.size(), 2 * n);
  EXPECT_NEAR(texts[0].x, desde, 40) << texts[0].text;
  EXPECT_LT(texts[n - 1].end, hasta) << texts[n - 1].text;
  EXPECT_NEAR(texts[n].x, hasta, 40) << texts[n].text;
}

}  // namespace zelktest
