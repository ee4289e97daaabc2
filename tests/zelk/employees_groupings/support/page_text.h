// Where texts stand on a page file: the period range under the caption "Seleccion  Desde  Hasta"
// of the grouping reports' page headers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rt/report/wmf.h"

namespace zelktest {

// Where the caption line "Seleccion  Desde  Hasta" puts its words "Desde" and "Hasta" (page
// units; -1 when the page has no such line).
std::pair<int, int> caption_columns(const rt::report::WmfPage& page);

// The texts to the right of `label` on its line, left to right, with where each starts and ends.
struct PlacedText {
  int x = 0, end = 0;
  std::string text;
};
std::vector<PlacedText> line_after(const rt::report::WmfPage& page, const std::string& label);

// The period range right of `label`: year, month and period of the first begin under "Desde" and
// end before "Hasta"; those of the last begin under "Hasta".
void ExpectPeriodsUnderCaption(const rt::report::WmfPage& page, const std::string& label);

}  // namespace zelktest
