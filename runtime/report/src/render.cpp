/*
 * Paints recorded pages with cairo and pango, onto a caller's context, into a PNG or into a PDF.
 * Page coordinates are thousandths of an inch, and each output sets its own scale before painting.
 * Painter replays a page's operations in order; its text takes a quick path of ready glyph tables
 * and falls back to a pango layout when the font cannot supply a character. write_pdf first tries
 * the direct writer and paints only when that one declines, with one Painter for all pages so that
 * fonts are looked up once.
 */
#include "rt/report/render.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "pango_setup.h"
#include "pdf_direct.h"
#include "rt/report/fonts.h"
#include "rt/whole_file.h"

namespace rt::report {

namespace {

void set_source(cairo_t* cr, Color c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Paints pages onto one cairo context; keeps its layout and fonts from page to page.
class Painter {
 public:
  // The index into attrs_ is a pair of bits, 1 for underline and 2 for strikeout, and layout_text
  // builds the same index. The layout has to be told that its context changed, or it could go on
  // using results from the old metrics.
  explicit Painter(cairo_t* cr) : cr_(cr), layout_(pango_cairo_create_layout(cr)) {
    detail::set_linear_metrics(pango_layout_get_context(layout_));
    pango_layout_context_changed(layout_);
    for (int i = 0; i < 4; ++i) attrs_[i] = detail::plain_text_attributes(i & 1, i & 2);
  }
  // The scaled font in each GlyphFont belongs to its PangoFont, so only the PangoFont is released.
  // A font that failed to load is kept as a null entry, hence the test.
  ~Painter() {
    for (auto& [k, g] : glyph_fonts_)
      if (g->font) g_object_unref(g->font);
    for (auto& [k, d] : descs_) pango_font_description_free(d);
    for (auto* a : attrs_) pango_attr_list_unref(a);
    g_object_unref(layout_);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Everything happens inside one save and restore, so the caller's context comes back with its
  // own clip and matrix. The count of open clips protects that outer save: a PopClip without its
  // push is ignored, and pushes never popped are undone at the end.
  void paint(const WmfPage& page) {
    cairo_save(cr_);
    cairo_rectangle(cr_, 0, 0, page.width, page.height);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_fill(cr_);
    int clips = 0;
    for (const WmfOp& op : page.ops) {
      switch (op.kind) {
        case WmfOp::Kind::Text:
          text(page, op);
          break;
        case WmfOp::Kind::Line:
          cairo_set_line_width(cr_, std::max(1, op.pen_width));
          set_source(cr_, op.color);
          cairo_move_to(cr_, op.x, op.y);
          cairo_line_to(cr_, op.x2, op.y2);
          cairo_stroke(cr_);
          break;
        case WmfOp::Kind::Box:
          // The fill keeps the path so that the outline can use it again. When there is no outline
          // the path is still there, and clearing it stops it from joining the next shape.
          cairo_rectangle(cr_, op.x, op.y, op.x2 - op.x, op.y2 - op.y);
          if (op.fill) {
            set_source(cr_, *op.fill);
            cairo_fill_preserve(cr_);
          }
          if (op.pen && op.pen_width > 0) {
            cairo_set_line_width(cr_, op.pen_width);
            set_source(cr_, op.color);
            cairo_stroke(cr_);
          }
          cairo_new_path(cr_);
          break;
        case WmfOp::Kind::Image:
          image(page, op);
          break;
        case WmfOp::Kind::PushClip:
          cairo_save(cr_);
          cairo_rectangle(cr_, op.clip.x, op.clip.y, op.clip.w, op.clip.h);
          cairo_clip(cr_);
          ++clips;
          break;
        case WmfOp::Kind::PopClip:
          if (clips > 0) {
            cairo_restore(cr_);
            --clips;
          }
          break;
      }
    }
    while (clips-- > 0) cairo_restore(cr_);
    cairo_restore(cr_);
  }

 private:
  // Descriptions stay in the map until the painter goes, so a pointer stands for one font
  // throughout; layout_text relies on that when it compares pointers.
  PangoFontDescription* desc(const WmfFont& f) {
    auto key = std::make_tuple(f.face, f.height, f.weight, f.italic);
    auto it = descs_.find(key);
    if (it != descs_.end()) return it->second;
    PangoFontDescription* d = detail::font_description(render_family(f.face), f.height, f.weight, f.italic);
    descs_.emplace(key, d);
    return d;
  }

  // A font's glyphs for the 256 bytes of the code page, taken once from the font itself. Texts
  // are plain runs of these glyphs (no kerning, no ligatures: the widths the writer measured).
  struct GlyphFont {
    PangoFont* font = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    std::array<unsigned long, 256> glyph{};
    std::array<double, 256> advance{};
    std::array<bool, 256> drawn{};  // false: the font lacks it, pango finds another font
    double ascent = 0, descent = 0;
    double underline_pos = 0, underline_thick = 0, strike_pos = 0, strike_thick = 0;
  };

  // Underline and strikeout are not in the key because glyph_run draws them as rectangles over the
  // same glyphs. A font that cannot be used is cached too, with a null `scaled`, so it is not
  // tried again for each text.
  GlyphFont* glyph_font(const WmfFont& f) {
    auto key = std::make_tuple(f.face, f.height, f.weight, f.italic);
    if (auto it = glyph_fonts_.find(key); it != glyph_fonts_.end()) return it->second.get();
    auto g = std::make_unique<GlyphFont>();
    PangoContext* ctx = pango_layout_get_context(layout_);
    g->font = pango_font_map_load_font(pango_context_get_font_map(ctx), ctx, desc(f));
    if (g->font) g->scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(g->font));
    if (g->scaled && cairo_scaled_font_status(g->scaled) == CAIRO_STATUS_SUCCESS) {
      // Heights from the scaled font (the space the glyphs are drawn in); the decorations from
      // pango's metrics, brought to that space through the ascent both give.
      cairo_font_extents_t fe;
      cairo_scaled_font_extents(g->scaled, &fe);
      g->ascent = fe.ascent;
      g->descent = fe.descent;
      PangoFontMetrics* m = pango_font_get_metrics(g->font, nullptr);
      const double pango_ascent = pango_font_metrics_get_ascent(m);
      // Pango gives its metrics in its own units, 1024 to one. With a cairo ascent of 150 and a
      // pango ascent of 153600, k is 1/1024, and an underline position of -15360 becomes -15. A
      // zero ascent gives k = 0 instead of a division by zero.
      const double k = pango_ascent > 0 ? fe.ascent / pango_ascent : 0;
      g->underline_pos = pango_font_metrics_get_underline_position(m) * k;
      g->underline_thick = pango_font_metrics_get_underline_thickness(m) * k;
      g->strike_pos = pango_font_metrics_get_strikethrough_position(m) * k;
      g->strike_thick = pango_font_metrics_get_strikethrough_thickness(m) * k;
      pango_font_metrics_unref(m);
      // Codes below 0x20 stay undrawn, so a text with a control character goes to pango. A code
      // counts as drawn only if it gives exactly one glyph and its index is not 0, the index that
      // means a missing glyph.
      for (int c = 0x20; c < 256; ++c) {
        const std::string ch = from_cp1252(std::string(1, static_cast<char>(c)));
        cairo_glyph_t* glyphs = nullptr;
        int n = 0;
        if (cairo_scaled_font_text_to_glyphs(g->scaled, 0, 0, ch.data(), static_cast<int>(ch.size()), &glyphs,
                                             &n, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            n == 1 && glyphs[0].index != 0) {
          cairo_text_extents_t e;
          cairo_scaled_font_glyph_extents(g->scaled, glyphs, 1, &e);
          g->glyph[static_cast<std::size_t>(c)] = glyphs[0].index;
          g->advance[static_cast<std::size_t>(c)] = e.x_advance;
          g->drawn[static_cast<std::size_t>(c)] = true;
        }
        cairo_glyph_free(glyphs);
      }
    } else {
      // Covers both a font that did not load and a scaled font in error; glyph_run then needs to
      // test only this pointer.
      g->scaled = nullptr;
    }
    return glyph_fonts_.emplace(key, std::move(g)).first->second.get();
  }

  void text(const WmfPage& page, const WmfOp& op) {
    if (op.text.empty()) return;
    static const WmfFont fallback{"Arial"};
    const WmfFont& f = op.font >= 0 && static_cast<std::size_t>(op.font) < page.fonts.size()
                           ? page.fonts[static_cast<std::size_t>(op.font)]
                           : fallback;
    if (op.clipped) {
      cairo_save(cr_);
      cairo_rectangle(cr_, op.clip.x, op.clip.y, op.clip.w, op.clip.h);
      cairo_clip(cr_);
    }
    set_source(cr_, op.color);
    // Alignment is worked out inside the narrowed space, so it scales with the text. With a scale
    // of 0.8, a width of 500 and right alignment at x = 2000, the text starts at -500 there, which
    // lands on 1600. The layout is updated after the scale and again after the restore, because
    // pango keeps the matrix it last saw.
    if (const double xs = width_scale(f); xs != 1.0) {
      // A face condensed by its recorded width: drawn narrower about its origin.
      cairo_save(cr_);
      cairo_translate(cr_, op.x, 0);
      cairo_scale(cr_, xs, 1.0);
      WmfOp at_origin = op;
      at_origin.x = 0;
      pango_cairo_update_layout(cr_, layout_);
      if (!glyph_run(f, at_origin)) layout_text(f, at_origin);
      cairo_restore(cr_);
      pango_cairo_update_layout(cr_, layout_);
    } else if (!glyph_run(f, op)) {
      layout_text(f, op);
    }
    if (op.clipped) cairo_restore(cr_);
  }

  // Returns false before anything is drawn, so the caller can hand the whole text to layout_text
  // without painting part of it twice.
  bool glyph_run(const WmfFont& f, const WmfOp& op) {
    GlyphFont* g = glyph_font(f);
    if (!g->scaled) return false;
    const std::string cp = to_cp1252(op.text);
    run_.clear();
    double w = 0;
    for (char ch : cp) {
      const auto c = static_cast<unsigned char>(ch);
      if (!g->drawn[c]) return false;
      // Here w is both the pen position and the running width: advances of 60, 50 and 40 put
      // glyphs at 0, 60 and 110 and leave w = 150.
      run_.push_back(cairo_glyph_t{g->glyph[c], w, 0});
      w += g->advance[c];
    }
    // Glyphs are placed by their baseline. With y = 1000, ascent 90 and descent 20, the baseline
    // is 1090 for top alignment, 1000 for baseline and 980 for bottom.
    double x = op.x, base = op.y + g->ascent;
    if (op.align == Align::Right) x -= w;
    if (op.align == Align::Center) x -= w / 2;
    if (op.valign == VAlign::Baseline) base = op.y;
    if (op.valign == VAlign::Bottom) base = op.y - g->descent;
    for (auto& gl : run_) {
      gl.x += x;
      gl.y = base;
    }
    // Set every time: the text's clip is a saved state, and restoring it drops the font.
    cairo_set_scaled_font(cr_, g->scaled);
    cairo_show_glyphs(cr_, run_.data(), static_cast<int>(run_.size()));
    if (f.underline) {
      // The position counts upward from the baseline and is usually negative for an underline, so
      // subtracting it moves the bar down. The thickness is held to at least one unit so that the
      // bar does not vanish.
      cairo_rectangle(cr_, x, base - g->underline_pos, w, std::max(1.0, g->underline_thick));
      cairo_fill(cr_);
    }
    if (f.strikeout) {
      cairo_rectangle(cr_, x, base - g->strike_pos, w, std::max(1.0, g->strike_thick));
      cairo_fill(cr_);
    }
    return true;
  }

  // Texts with a character the font lacks: pango finds a font that has it.
  void layout_text(const WmfFont& f, const WmfOp& op) {
    PangoFontDescription* d = desc(f);
    if (d != current_desc_) {
      pango_layout_set_font_description(layout_, d);
      current_desc_ = d;
    }
    pango_layout_set_attributes(layout_, attrs_[(f.underline ? 1 : 0) | (f.strikeout ? 2 : 0)]);
    pango_layout_set_text(layout_, op.text.data(), static_cast<int>(op.text.size()));
    double x = op.x, y = op.y;
    // A layout is drawn from its top left corner, so left and top need no measuring. The other
    // cases shift that corner by the logical size, divided by PANGO_SCALE to get page units.
    if (op.align != Align::Left || op.valign != VAlign::Top) {
      PangoRectangle logical;
      pango_layout_get_extents(layout_, nullptr, &logical);
      const double w = static_cast<double>(logical.width) / PANGO_SCALE;
      if (op.align == Align::Right) x -= w;
      if (op.align == Align::Center) x -= w / 2;
      if (op.valign == VAlign::Baseline)
        y -= static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
      if (op.valign == VAlign::Bottom) y -= static_cast<double>(logical.height) / PANGO_SCALE;
    }
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout_);
  }

  void image(const WmfPage& page, const WmfOp& op) {
    if (op.dib < 0 || static_cast<std::size_t>(op.dib) >= page.dibs.size()) return;
    const Dib& d = page.dibs[static_cast<std::size_t>(op.dib)];
    // A target of zero width or height would give a scale of 0, which cairo cannot invert; the
    // context would stay in error and draw nothing more.
    if (d.width <= 0 || d.height <= 0 || op.x2 == op.x || op.y2 == op.y) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, d.width, d.height);
    cairo_surface_flush(s);
    unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of colour and takes 16.
    const std::size_t src_stride = ((static_cast<std::size_t>(d.width) * 3 + 3) / 4) * 4;
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::uint8_t b : d.bytes) hash = (hash ^ b) * 1099511628211ULL;
    for (int y = 0; y < d.height; ++y) {
      // Rows are stored bottom up, so output row 0 reads the last one; the 40 bytes ahead of the
      // pixels are skipped.
      const std::uint8_t* src = d.bytes.data() + 40 + src_stride * static_cast<std::size_t>(d.height - 1 - y);
      for (int x = 0; x < d.width; ++x) {
        // The source holds blue, green, red, and cairo wants one 32-bit number in the machine's
        // own byte order. Bytes 10 20 30 in hex become 0xFF302010.
        const std::uint32_t v = 0xFF000000u | (static_cast<std::uint32_t>(src[x * 3 + 2]) << 16) |
                                (static_cast<std::uint32_t>(src[x * 3 + 1]) << 8) | src[x * 3];
        std::memcpy(px + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                        static_cast<std::size_t>(x) * 4,
                    &v, 4);
      }
    }
    // Cairo has to be told that the pixels were changed behind its back, or it may use what it had
    // cached.
    cairo_surface_mark_dirty(s);
    // The same picture on every page goes into a PDF once.
    char* id = static_cast<char*>(std::malloc(24));
    std::snprintf(id, 24, "%016llx", static_cast<unsigned long long>(hash));
    // The surface takes over the buffer and releases it with std::free, so it must come from
    // malloc. Sixteen digits and the final zero fit in the 24 bytes.
    cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_UNIQUE_ID, reinterpret_cast<unsigned char*>(id),
                                std::strlen(id), std::free, id);
    cairo_save(cr_);
    cairo_translate(cr_, op.x, op.y);
    cairo_scale(cr_, static_cast<double>(op.x2 - op.x) / d.width,
                static_cast<double>(op.y2 - op.y) / d.height);
    cairo_set_source_surface(cr_, s, 0, 0);
    // The filter belongs to the source pattern, so it can be set only after the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(s);
  }

  // Borrowed, with no reference taken: the context must stay alive for as long as paint is called.
  cairo_t* cr_;
  PangoLayout* layout_;
  PangoAttrList* attrs_[4];
  std::map<std::tuple<std::string, int, int, bool>, PangoFontDescription*> descs_;
  PangoFontDescription* current_desc_ = nullptr;
  std::map<std::tuple<std::string, int, int, bool>, std::unique_ptr<GlyphFont>> glyph_fonts_;
  // Reused by each glyph_run; clearing it keeps its memory, so most texts need no new allocation.
  std::vector<cairo_glyph_t> run_;
};

Status cairo_failure(cairo_status_t st, const std::string& what) {
  return Status::error(Fault::Io, what + ": " + cairo_status_to_string(st));
}

}  // namespace

// The caller sets the scale beforehand, as write_png does with dpi / 1000. A context already in
// error is refused, since cairo would ignore every drawing call on it.
Status render_page(const WmfPage& page, cairo_t* cr) {
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    return cairo_failure(cairo_status(cr), "No se puede pintar la página");
  Painter p(cr);
  p.paint(page);
  return Status::success();
}

Status render_page(const std::string& page_file, cairo_t* cr) {
  WmfPage page;
  if (Status s = read_wmf_file(page_file, page); !s) return s;
  return render_page(page, cr);
}

// Pages count from 1, so 0 is refused along with anything past the last page.
Status render_page(const PageSet& pages, std::size_t n, cairo_t* cr) {
  if (n < 1 || n > pages.size())
    return Status::error(Fault::State, "the run has no page " + std::to_string(n));
  return render_page(pages.file(n), cr);
}

Status write_png(const std::string& page_file, const std::string& png_path, double dpi) {
  // Written as a negation so that a NaN is refused too: it fails every comparison.
  if (!(dpi > 0) || dpi > kMaxPngDpi)
    return Status::error(Fault::State, "a picture of a page takes 1 to 300 dpi");
  WmfPage page;
  if (Status s = read_wmf_file(page_file, page); !s) return s;
  // Rounded up so that a partial pixel at the edge is kept: 8268 units at 100 dpi give 826.8, so
  // 827 pixels. The surface is at least 1 by 1 even for a page without size.
  const int w = static_cast<int>(std::ceil(page.width * dpi / 1000)),
            h = static_cast<int>(std::ceil(page.height * dpi / 1000));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, w), std::max(1, h));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, dpi / 1000, dpi / 1000);
  Status s = render_page(page, cr);
  cairo_destroy(cr);
  if (s) {
    const cairo_status_t st = cairo_surface_write_to_png(surface, png_path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) s = cairo_failure(st, "No se pudo escribir " + png_path);
  }
  cairo_surface_destroy(surface);
  return s;
}

namespace {

// The PDF stream into its file; the first write that fails keeps its reason.
struct PdfFile {
  rt::WholeFile file;
  // Once set, later writes are refused without touching the file, so its error stays that of the
  // first failure. write_pdf also reads it to stop painting and to choose between the file's
  // reason and cairo's.
  bool failed = false;

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<PdfFile*>(closure);
    if (self->failed) return CAIRO_STATUS_WRITE_ERROR;
    if (self->file.write(std::string_view(reinterpret_cast<const char*>(data), length)))
      return CAIRO_STATUS_SUCCESS;
    self->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
};

}  // namespace

Status write_pdf(const std::vector<std::string>& page_files, const std::string& pdf_path) {
  if (page_files.empty()) return Status::error(Fault::State, "No hay páginas que imprimir");
  // Written straight from the page files where it can be; else painted page by page.
  Status direct;
  switch (detail::write_pdf_direct(page_files, pdf_path, direct)) {
    case detail::DirectPdf::Written:
      return Status::success();
    case detail::DirectPdf::Failed:
      return direct;
    case detail::DirectPdf::NotPossible:
      break;
  }
  WmfPage page;
  // The first page is read before the output is opened: the surface needs its size, and a page
  // that cannot be read ends the call with no output begun.
  if (Status s = read_wmf_file(page_files.front(), page); !s) return s;
  // Written beside its name and renamed into place only when whole.
  PdfFile out;
  if (!out.file.open(pdf_path))
    return Status::error(Fault::Io, "No se pudo escribir " + pdf_path + ": " + out.file.error());
  // PDF surfaces are measured in points, 72 to the inch, so a unit is 0.072 points and a width of
  // 8500 becomes 612. `out` is declared earlier and so outlives the surface that writes into it.
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(&PdfFile::write, &out, page.width * 0.072, page.height * 0.072);
  Status result;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    result = cairo_failure(cairo_surface_status(surface), "No se pudo escribir " + pdf_path);
  } else {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.072, 0.072);
    {
      Painter painter(cr);
      for (std::size_t i = 0; i < page_files.size() && result && !out.failed; ++i) {
        // Page 0 is already in `page`. The size has to be set before anything is drawn on a page,
        // which lets each page have its own.
        if (i > 0) result = read_wmf_file(page_files[i], page);
        if (!result) break;
        cairo_pdf_surface_set_size(surface, page.width * 0.072, page.height * 0.072);
        painter.paint(page);
        cairo_show_page(cr);
      }
    }
    cairo_destroy(cr);
    // Finishing sends the rest of the PDF through PdfFile::write, so a full disk may show only
    // here. The status check and the commit must come after it.
    cairo_surface_finish(surface);
    if (result && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
      result = out.failed ? Status::error(Fault::Io, "No se pudo escribir " + pdf_path + ": " + out.file.error())
                          : cairo_failure(cairo_surface_status(surface), "No se pudo escribir " + pdf_path);
  }
  cairo_surface_destroy(surface);
  if (result && !out.file.commit())
    result = Status::error(Fault::Io, "No se pudo escribir " + pdf_path + ": " + out.file.error());
  return result;  // a file that is not whole goes with `out`
}

}  // namespace rt::report
