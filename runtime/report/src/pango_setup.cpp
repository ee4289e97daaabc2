/*
 * Builds the Pango objects for laying out text with unhinted metrics and plain character widths;
 * new_measuring_context passes its context through set_linear_metrics. Each returned object
 * belongs to the caller, who must release it.
 */
#include "pango_setup.h"

namespace rt::report::detail {

void set_linear_metrics(PangoContext* ctx) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(ctx, o);
  // The context holds its own copy of the options, so this one can go.
  cairo_font_options_destroy(o);
#if PANGO_VERSION_CHECK(1, 44, 0)
  // From Pango 1.44 on, glyph positions are rounded to whole units by default, which would break
  // the linear widths.
  pango_context_set_round_glyph_positions(ctx, FALSE);
#endif
}

PangoContext* new_measuring_context() {
  PangoContext* ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
  set_linear_metrics(ctx);
  return ctx;
}

PangoFontDescription* font_description(const std::string& family, double em, int weight, bool italic) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  // Pango counts in units of 1/PANGO_SCALE, so an em of 10 is passed as 10240.
  pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
  // A weight below 100 becomes the normal 400, and 1200 is held to 1000.
  pango_font_description_set_weight(d, static_cast<PangoWeight>(weight < 100    ? 400
                                                                : weight > 1000 ? 1000
                                                                                : weight));
  pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

PangoAttrList* plain_text_attributes(bool underline, bool strikeout) {
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, dlig 0, calt 0"));
  if (underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  return attrs;
}

}  // namespace rt::report::detail
