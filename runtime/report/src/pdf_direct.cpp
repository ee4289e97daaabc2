// The PDF of "Disco" written straight from the page files: each text one string of its font's
// characters (the font embedded once, its widths those the engine measured: no kerning, no
// ligatures), lines, boxes and the logo once for every page, the content of each page compressed.
// The fonts are the ones the painter would take (pango's choice for the page file's face). A page
// with something this writer does not draw as the painter does (a character its font lacks, a font
// that is not a TrueType file of its own, a style the font only imitates) is left to the painter.
#include "pdf_direct.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <unistd.h>
#include <zlib.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "pango_setup.h"
#include "rt/report/fonts.h"
#include "rt/whole_file.h"

namespace rt::report::detail {

namespace {

// A number as PDF writes it: integers plain, others with up to three decimals.
void num(std::string& out, double v) {
  char b[32];
  const double r = v < 0 ? -v : v;
  // Whole numbers skip the printf path. The bound keeps them to values a double holds exactly.
  if (r == static_cast<double>(static_cast<long long>(r)) && r < 1e15) {
    auto [p, ec] = std::to_chars(b, b + sizeof b, static_cast<long long>(v));
    out.append(b, p);
  } else {
    // 2.5 is printed as 2.500 and cut back to 2.5; 0.0001 is printed as 0.000 and ends as 0, since
    // the point goes after the zeros.
    int n = std::snprintf(b, sizeof b, "%.3f", v);
    while (n > 0 && b[n - 1] == '0') --n;
    if (n > 0 && b[n - 1] == '.') --n;
    out.append(b, static_cast<std::size_t>(n));
  }
  // The space separates this number from whatever follows, so callers append the next number or
  // operator directly.
  out.push_back(' ');
}

std::string deflate(std::string_view in, int level) {
  // compressBound gives the worst case, so one call to compress2 is enough; size then comes back
  // as the length really used.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  std::string out(size, '\0');
  // An empty result means failure: a zlib stream has a header even for empty input. stream_object
  // relies on this.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                static_cast<uLong>(in.size()), level) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// One font file as the PDF holds it, and the metrics of its 256 code-page characters.
struct PdfFont {
  int object = 0;  // the font dictionary
  std::string name;  // "/F3"
  double upem = 1000;
  double ascent = 0, descent = 0;  // font units, descent negative
  double underline_pos = 0, underline_thick = 0, strike_pos = 0, strike_thick = 0;
  // Stays 0 for a character that is not drawn; the /Widths array lists it all the same.
  std::array<int, 256> width{};  // thousandths of the em
  // Nothing below 0x20 is ever marked, so a text with a control character makes its page
  // NotPossible.
  std::array<bool, 256> drawn{};
};

// The TrueType file pango takes for a page file's font, or empty when it is not one this writer can
// embed as it is (a collection member, a synthetic style, no glyph outlines of TrueType).
struct FontFile {
  std::string path;
  bool usable = false;
};

// Builds the document in one forward pass: start, then page for each page in order, then finish
// and flush. Fonts and images go out as objects when a page first needs them, ahead of that page's
// own objects, and later pages refer to them by number. Objects 1 to 3 are numbered at the start
// but written last, because they list what the pages gathered. A failed write clears ok_ for good,
// and every later result reports it.
class Writer {
 public:
  explicit Writer(rt::WholeFile& out) : out_(out) {
    ctx_ = new_measuring_context();
    FT_Init_FreeType(&ft_);
  }
  ~Writer() {
    if (ctx_) g_object_unref(ctx_);
    if (ft_) FT_Done_FreeType(ft_);
  }

  // False when the document cannot be written this way (nothing usable has been written).
  bool start() {
    // The four bytes above 127 in the second line are the customary mark that tells transfer
    // programs the file is binary.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    objects_.resize(3);  // 1 catalog, 2 pages, 3 the shared resources (written at the end)
    return ok_;
  }

  // The page; NotPossible when it holds what the writer does not draw.
  DirectPdf page(const WmfPage& page) {
    std::string c;
    c.reserve(32768);
    // One page unit is 0.072 points, a thousandth of an inch: a page 11000 high becomes 792
    // points.
    const double h_pt = page.height * 0.072;
    // PDF counts y upwards from the bottom and the page counts it downwards from the top. This
    // matrix sends y to h_pt - 0.072 * y, so everything below can use page coordinates as they
    // are.
    c += "q 0.072 0 0 -0.072 0 ";
    num(c, h_pt);
    c += "cm 1 g 0 0 ";
    num(c, page.width);
    num(c, page.height);
    c += "re f\n";
    int clips = 0;
    for (const WmfOp& op : page.ops) {
      switch (op.kind) {
        case WmfOp::Kind::Text:
          // Giving up here drops only the content string c. Fonts and images already put stay in
          // the output, so the whole document has to be abandoned, not just this page.
          if (!text(c, page, op)) return DirectPdf::NotPossible;
          break;
        case WmfOp::Kind::Line:
          color(c, op.color, "RG");
          // PDF takes a width of 0 as the thinnest line the device can draw, so a line gets at
          // least one page unit.
          num(c, std::max(1, op.pen_width));
          c += "w ";
          num(c, op.x);
          num(c, op.y);
          c += "m ";
          num(c, op.x2);
          num(c, op.y2);
          c += "l S\n";
          break;
        case WmfOp::Kind::Box:
          if (op.fill) {
            color(c, *op.fill, "rg");
            rect(c, op.x, op.y, op.x2 - op.x, op.y2 - op.y);
            c += "f\n";
          }
          // Unlike a line, a box with a pen width of 0 gets no outline.
          if (op.pen && op.pen_width > 0) {
            color(c, op.color, "RG");
            num(c, op.pen_width);
            c += "w ";
            rect(c, op.x, op.y, op.x2 - op.x, op.y2 - op.y);
            c += "S\n";
          }
          break;
        case WmfOp::Kind::Image:
          image(c, page, op);
          break;
        case WmfOp::Kind::PushClip:
          c += "q ";
          rect(c, op.clip.x, op.clip.y, op.clip.w, op.clip.h);
          // W n makes the rectangle the clip without painting it. The q before it saves the state
          // that the matching Q brings back.
          c += "W n\n";
          ++clips;
          break;
        case WmfOp::Kind::PopClip:
          // A pop without a push is ignored: its Q would undo the q that holds the page's matrix,
          // and the rest of the page would be drawn at the wrong scale.
          if (clips > 0) {
            c += "Q\n";
            --clips;
          }
          break;
      }
    }
    while (clips-- > 0) c += "Q\n";
    c += "Q\n";
    // Page contents use the fastest compression level, as there is one for every page; fonts and
    // images, written once, use level 6.
    const int content = stream_object(c, "", 1);
    const int p = new_object();
    std::string d = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    num(d, page.width * 0.072);
    num(d, h_pt);
    // Each page names object 3 as its resources, so a font or image embedded for one page is there
    // for all of them.
    d += "] /Resources 3 0 R /Contents " + std::to_string(content) + " 0 R >>";
    write_object(p, d);
    pages_.push_back(p);
    return ok_ ? DirectPdf::Written : DirectPdf::Failed;
  }

  bool finish() {
    std::string res = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
    // A null entry is a font that was refused, which has no object to list.
    for (auto& [key, f] : fonts_)
      if (f) res += " " + f->name + " " + std::to_string(f->object) + " 0 R";
    res += " >> /XObject <<";
    for (auto& [hash, obj] : images_) res += " /Im" + std::to_string(obj) + " " + std::to_string(obj) + " 0 R";
    res += " >> >>";
    write_object(3, res);
    std::string kids = "<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [";
    for (int p : pages_) kids += std::to_string(p) + " 0 R ";
    kids += "] >>";
    write_object(2, kids);
    write_object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // Taken before the table is put, since startxref must give the place where the table begins.
    const long xref = offset_;
    // The count is one more than the objects because entry 0, the head of the free list, comes
    // first.
    std::string x = "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (long off : objects_) {
      // Each entry must be exactly 20 bytes, including the space before the newline, because
      // readers find entry n by multiplying.
      std::snprintf(line, sizeof line, "%010ld 00000 n \n", off);
      x += line;
    }
    x += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
    put(x);
    return ok_;
  }

 private:
  void put(std::string_view s) {
    buffer_.append(s);
    // Counts the bytes still in the buffer too, so offset_ is the place in the finished file
    // whether or not they have been flushed.
    offset_ += static_cast<long>(s.size());
    if (buffer_.size() >= (1u << 20)) flush();
  }

 public:
  bool flush() {
    // The buffer is emptied even after a failed write, so it does not grow while the caller
    // finishes the page.
    if (!buffer_.empty() && !out_.write(buffer_)) ok_ = false;
    buffer_.clear();
    return ok_;
  }

 private:
  int new_object() {
    // The 0 is a placeholder until the object is written. Numbers start at 1, so object n keeps
    // its offset at index n - 1.
    objects_.push_back(0);
    return static_cast<int>(objects_.size());
  }
  void write_object(int n, std::string_view body) {
    objects_[static_cast<std::size_t>(n - 1)] = offset_;
    put(std::to_string(n) + " 0 obj\n");
    put(body);
    put("\nendobj\n");
  }
  int stream_object(std::string_view data, const std::string& dict, int level) {
    const std::string z = deflate(data, level);
    // The object is still written, to keep the numbering whole, but the document is now marked as
    // failed.
    if (z.empty() && !data.empty()) ok_ = false;
    const int n = new_object();
    objects_[static_cast<std::size_t>(n - 1)] = offset_;
    put(std::to_string(n) + " 0 obj\n<< /Length " + std::to_string(z.size()) + " /Filter /FlateDecode " + dict +
        " >>\nstream\n");
    put(z);
    put("\nendstream\nendobj\n");
    return n;
  }

  static void rect(std::string& c, double x, double y, double w, double h) {
    num(c, x);
    num(c, y);
    num(c, w);
    num(c, h);
    c += "re ";
  }
  static void color(std::string& c, Color k, const char* op) {
    num(c, k.r / 255.0);
    num(c, k.g / 255.0);
    num(c, k.b / 255.0);
    c += op;
    c += ' ';
  }

  FontFile font_file(const WmfFont& f) {
    FontFile out;
    // The same description the rest of the engine's Pango set-up builds, so the family and weight
    // go through the same rules.
    PangoFontDescription* d = font_description(render_family(f.face), f.height, f.weight, f.italic);
    PangoFont* font = pango_font_map_load_font(pango_context_get_font_map(ctx_), ctx_, d);
    pango_font_description_free(d);
    if (!font) return out;
    if (PANGO_IS_FC_FONT(font)) {
      FcPattern* p = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
      FcChar8* file = nullptr;
      int index = 0;
      FcBool embolden = FcFalse;
      FcMatrix* matrix = nullptr;
      // Taken only when the file has index 0 and the pattern asks for neither emboldening nor a
      // matrix: the embedded file would show neither of those effects.
      if (FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch && file &&
          FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch && index == 0 &&
          !(FcPatternGetBool(p, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) &&
          FcPatternGetMatrix(p, FC_MATRIX, 0, &matrix) != FcResultMatch) {
        // Copied before the font is released, because the string belongs to the font's pattern.
        out.path = reinterpret_cast<const char*>(file);
        out.usable = true;
      }
    }
    g_object_unref(font);
    return out;
  }

  // The font of a text, embedded at its first use; null when this writer cannot draw it.
  PdfFont* font(const WmfFont& f) {
    const auto key = std::make_tuple(f.face, f.weight, f.italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    // The slot is made before the checks below. Each early return leaves it null, so a refused
    // font is found at once next time and not loaded again.
    std::unique_ptr<PdfFont>& slot = fonts_[key];
    const FontFile file = font_file(f);
    if (!file.usable) return nullptr;
    // Two faces may lead to the same file; the second takes over the metrics and object number of
    // the first, and the file is not embedded again.
    if (auto it = by_file_.find(file.path); it != by_file_.end()) {
      slot = std::make_unique<PdfFont>(*it->second);
      slot->object = it->second->object;
      return slot.get();
    }
    FT_Face face = nullptr;
    if (FT_New_Face(ft_, file.path.c_str(), 0, &face) != 0) return nullptr;
    // Frees the face on every return from here on.
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> hold(face, FT_Done_Face);
    FT_ULong glyf = 0;
    // With no buffer and a length of 0, FreeType only reports the size of the table. A missing or
    // empty glyf table means there are no TrueType outlines to embed.
    if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) != 0 || glyf == 0)
      return nullptr;
    auto pf = std::make_unique<PdfFont>();
    pf->upem = face->units_per_EM;
    pf->ascent = face->ascender;
    pf->descent = face->descender;
    pf->underline_pos = face->underline_position;
    pf->underline_thick = face->underline_thickness;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
      pf->strike_pos = os2->yStrikeoutPosition;
      pf->strike_thick = os2->yStrikeoutSize;
    }
    for (int c = 0x20; c < 256; ++c) {
      const std::string ch = from_cp1252(std::string(1, static_cast<char>(c)));
      char32_t cp = 0;
      const auto* u = reinterpret_cast<const unsigned char*>(ch.data());
      // Takes the one to three UTF-8 bytes apart to get the code point: byte 0x80, the euro sign,
      // comes as E2 82 AC and gives 0x20AC.
      if (ch.size() == 1) cp = u[0];
      else if (ch.size() == 2) cp = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
      else if (ch.size() == 3) cp = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
      if (ch == "?" && c != '?') continue;  // a byte the code page leaves unused
      const FT_UInt g = FT_Get_Char_Index(face, cp);
      // Glyph 0 stands for a missing character. FT_LOAD_NO_SCALE keeps the advance in font units.
      if (g == 0 || FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) != 0) continue;
      // Rounded to the nearest thousandth: an advance of 1139 at 2048 units per em is 556.15 and
      // becomes 556.
      pf->width[static_cast<std::size_t>(c)] =
          static_cast<int>(face->glyph->metrics.horiAdvance * 1000.0 / pf->upem + 0.5);
      pf->drawn[static_cast<std::size_t>(c)] = true;
    }
    std::ifstream in(file.path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string ttf = bytes.str();
    if (ttf.empty()) return nullptr;
    // Length1 is the size of the font before compression, which PDF requires for a TrueType file.
    const int file_obj = stream_object(ttf, "/Length1 " + std::to_string(ttf.size()), 6);
    std::string base;
    // Spaces are left out because a space would end a PDF name.
    for (const char* p = face->family_name ? face->family_name : "Font"; *p; ++p)
      if (*p != ' ') base += *p;
    if (face->style_name && std::string(face->style_name) != "Regular") {
      base += "-";
      for (const char* p = face->style_name; *p; ++p)
        if (*p != ' ') base += *p;
    }
    const int desc = new_object();
    // Flag 32 marks a nonsymbolic font, 1 a fixed pitch and 64 an italic; a fixed-pitch italic
    // gets 97.
    std::string dd = "<< /Type /FontDescriptor /FontName /" + base + " /Flags " +
                     std::to_string(32 | (FT_IS_FIXED_WIDTH(face) ? 1 : 0) | (f.italic ? 64 : 0)) + " /FontBBox [";
    for (FT_Pos v : {face->bbox.xMin, face->bbox.yMin, face->bbox.xMax, face->bbox.yMax})
      num(dd, static_cast<double>(v) * 1000.0 / pf->upem);
    dd += "] /ItalicAngle ";
    num(dd, f.italic ? -12 : 0);
    dd += "/Ascent ";
    num(dd, pf->ascent * 1000.0 / pf->upem);
    dd += "/Descent ";
    num(dd, pf->descent * 1000.0 / pf->upem);
    dd += "/CapHeight ";
    num(dd, pf->ascent * 1000.0 / pf->upem);
    dd += "/StemV 80 /FontFile2 " + std::to_string(file_obj) + " 0 R >>";
    write_object(desc, dd);
    pf->object = new_object();
    pf->name = "/F" + std::to_string(pf->object);
    std::string fd = "<< /Type /Font /Subtype /TrueType /BaseFont /" + base +
                     " /FirstChar 32 /LastChar 255 /Encoding /WinAnsiEncoding /FontDescriptor " +
                     std::to_string(desc) + " 0 R /Widths [";
    for (int c = 0x20; c < 256; ++c) fd += std::to_string(pf->width[static_cast<std::size_t>(c)]) + " ";
    fd += "] >>";
    write_object(pf->object, fd);
    // A plain pointer to a font that fonts_ owns. Moving the unique_ptr into its slot leaves the
    // address as it is, and entries are not erased while the writer lives.
    by_file_[file.path] = pf.get();
    slot = std::move(pf);
    return slot.get();
  }

  bool text(std::string& c, const WmfPage& page, const WmfOp& op) {
    if (op.text.empty()) return true;
    static const WmfFont fallback{"Arial"};
    // A font index outside the page's table falls back to Arial.
    const WmfFont& f = op.font >= 0 && static_cast<std::size_t>(op.font) < page.fonts.size()
                           ? page.fonts[static_cast<std::size_t>(op.font)]
                           : fallback;
    PdfFont* pf = font(f);
    if (!pf) return false;
    const std::string cp = to_cp1252(op.text);
    long units = 0;
    for (char ch : cp) {
      const auto k = static_cast<unsigned char>(ch);
      // Checked for the whole text before anything is added to c, while the width is being summed.
      if (!pf->drawn[k]) return false;
      units += pf->width[k];
    }
    const double size = f.height;
    const double xs = width_scale(f);  // a face condensed by its recorded width
    // From thousandths of the em to page units: 2780 units at size 100 and scale 1 are 278 wide.
    const double w = units * size / 1000.0 * xs;
    // PDF places text by its baseline, so a text given by its top moves down by the ascent: 1854
    // of 2048 units at size 100 is about 90.5.
    double x = op.x, base = op.y + pf->ascent * size / pf->upem;
    if (op.align == Align::Right) x -= w;
    if (op.align == Align::Center) x -= w / 2;
    if (op.valign == VAlign::Baseline) base = op.y;
    // The descent is negative, so the baseline ends up above op.y.
    if (op.valign == VAlign::Bottom) base = op.y + pf->descent * size / pf->upem;
    if (op.clipped) {
      c += "q ";
      rect(c, op.clip.x, op.clip.y, op.clip.w, op.clip.h);
      c += "W n ";
    }
    color(c, op.color, "rg");
    c += "BT " + pf->name + " ";
    num(c, size);
    c += "Tf ";
    // The -1 turns the glyphs upright again, as the page's matrix would draw them upside down. xs
    // narrows or widens them along the line only.
    num(c, xs);
    c += "0 0 -1 ";
    num(c, x);
    num(c, base);
    c += "Tm (";
    for (char ch : cp) {
      // These three have a meaning inside a PDF string and need a backslash before them.
      if (ch == '(' || ch == ')' || ch == '\\') c += '\\';
      c += ch;
    }
    c += ") Tj ET\n";
    auto bar = [&](double pos, double thick) {
      // Font positions count upwards and the page downwards, hence the minus: a negative underline
      // position falls below the baseline. The bar is at least one page unit thick.
      rect(c, x, base - pos * size / pf->upem, w, std::max(1.0, thick * size / pf->upem));
      c += "f\n";
    };
    if (f.underline) bar(pf->underline_pos, pf->underline_thick);
    if (f.strikeout) bar(pf->strike_pos, pf->strike_thick);
    if (op.clipped) c += "Q\n";
    return true;
  }

  void image(std::string& c, const WmfPage& page, const WmfOp& op) {
    if (op.dib < 0 || static_cast<std::size_t>(op.dib) >= page.dibs.size()) return;
    const Dib& d = page.dibs[static_cast<std::size_t>(op.dib)];
    if (d.width <= 0 || d.height <= 0 || op.x2 == op.x || op.y2 == op.y) return;
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const std::size_t src_stride = ((static_cast<std::size_t>(d.width) * 3 + 3) / 4) * 4;
    // The pixels start after a 40-byte header. Data too short for all the rows is left out, which
    // keeps the loops below inside the buffer.
    if (d.bytes.size() < 40 + src_stride * static_cast<std::size_t>(d.height)) return;
    // An FNV-1a hash over header and pixels identifies the image, so a logo repeated on every page
    // is written once.
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::uint8_t b : d.bytes) hash = (hash ^ b) * 1099511628211ULL;
    int& obj = images_[hash];
    // Zero means not written yet, as no object has that number.
    if (obj == 0) {
      std::string rgb;
      rgb.reserve(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height) * 3);
      for (int y = 0; y < d.height; ++y) {
        // The rows are stored from the bottom up and PDF wants the top one first, so row 0 is read
        // from the end.
        const std::uint8_t* src = d.bytes.data() + 40 + src_stride * static_cast<std::size_t>(d.height - 1 - y);
        for (int x = 0; x < d.width; ++x) {
          // Each pixel is stored as blue, green, red and goes out as red, green, blue.
          rgb += static_cast<char>(src[x * 3 + 2]);
          rgb += static_cast<char>(src[x * 3 + 1]);
          rgb += static_cast<char>(src[x * 3]);
        }
      }
      obj = stream_object(rgb,
                          "/Type /XObject /Subtype /Image /Width " + std::to_string(d.width) + " /Height " +
                              std::to_string(d.height) +
                              " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true",
                          6);
    }
    c += "q ";
    // PDF draws an image in a unit square with its top at 1. The negative height puts that top at
    // op.y and the bottom at op.y2, which keeps it upright on the flipped page.
    num(c, op.x2 - op.x);
    c += "0 0 ";
    num(c, op.y - op.y2);
    num(c, op.x);
    num(c, op.y2);
    c += "cm /Im" + std::to_string(obj) + " Do Q\n";
  }

  rt::WholeFile& out_;
  std::string buffer_;
  bool ok_ = true;
  long offset_ = 0;
  std::vector<long> objects_;
  std::vector<int> pages_;
  PangoContext* ctx_ = nullptr;
  FT_Library ft_ = nullptr;
  // The key has no size: one embedded font serves all sizes, as its widths are relative to the em.
  std::map<std::tuple<std::string, int, bool>, std::unique_ptr<PdfFont>> fonts_;
  std::map<std::string, PdfFont*> by_file_;
  std::map<std::uint64_t, int> images_;
};

}  // namespace

DirectPdf write_pdf_direct(const std::vector<std::string>& page_files, const std::string& pdf_path,
                           Status& error) {
  // Written beside its name and renamed into place only when whole.
  rt::WholeFile out;
  if (!out.open(pdf_path)) {
    error = Status::error(Fault::Io, "No se pudo escribir " + pdf_path + ": " + out.error());
    return DirectPdf::Failed;
  }
  DirectPdf result = DirectPdf::Written;
  Writer w(out);
  if (!w.start()) result = DirectPdf::Failed;
  WmfPage page;
  for (std::size_t i = 0; i < page_files.size() && result == DirectPdf::Written; ++i) {
    if (Status s = read_wmf_file(page_files[i], page); !s) {
      error = s;
      result = DirectPdf::Failed;
      break;
    }
    // NotPossible ends the loop like a failure but leaves `error` alone, so the caller can tell
    // the two apart.
    result = w.page(page);
  }
  // The order matters: finish adds the closing objects and the table, flush hands over what is
  // left in the buffer, and only then may commit put the file in place.
  if (result == DirectPdf::Written && !(w.finish() && w.flush() && out.commit())) result = DirectPdf::Failed;
  // An error already set, such as that of an unreadable page, is kept, since it tells more than
  // the general one.
  if (result == DirectPdf::Failed && error.ok())
    error = Status::error(Fault::Io, "No se pudo escribir " + pdf_path + ": " + out.error());
  return result;  // a file that is not whole goes with `out`
}

}  // namespace rt::report::detail
