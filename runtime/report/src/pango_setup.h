// Pango set-up shared by measuring and painting, so that both see the same widths.
#pragma once

#include <pango/pangocairo.h>

#include <string>

namespace rt::report::detail {

// Metrics without hinting: widths grow in proportion to the size.
void set_linear_metrics(PangoContext* ctx);
// A context of this thread's font map for measuring (identity matrix, linear metrics).
PangoContext* new_measuring_context();
// `em` is the absolute size in the context's user units.
PangoFontDescription* font_description(const std::string& family, double em, int weight, bool italic);
// No kerning and no ligatures (texts keep the widths of their characters), with the decorations.
PangoAttrList* plain_text_attributes(bool underline, bool strikeout);

}  // namespace rt::report::detail
