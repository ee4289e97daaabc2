// The JSON form of a REPORT structure. Unknown keys are refused so that a misspelt attribute in a
// layout file shows up as an error instead of silently printing something else.
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "rt/report/layout.h"
#include "rt/text.h"

namespace rt::report {

namespace {

using nlohmann::json;

// Thrown by fail at the first problem and caught in parse_report, so it never leaves this unit.
struct ParseError {
  std::string message;
};

// where names the place in the layout, such as a band or control, and is left out when empty.
// Because fail never returns, callers can go on without an else, and parse_band_kind can end with
// it.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw ParseError{where.empty() ? what : where + ": " + what};
}

// Also establishes that j is an object, so callers run it before they look up keys. The two
// comment keys are accepted in every object checked here.
void check_keys(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!j.is_object()) fail(where, "must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "comment" || k == "$comment") continue;
    bool known = false;
    for (const char* a : allowed) known = known || k == a;
    if (!known) fail(where, "unknown attribute \"" + k + "\"");
  }
}

// A missing key and a null both count as not given and yield an empty text. With required set,
// these two are refused, but an explicit "" still passes.
std::string get_string(const json& j, const char* key, const std::string& where, bool required = false) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) {
    if (required) fail(where, std::string("\"") + key + "\" is required");
    return {};
  }
  if (!it->is_string()) fail(where, std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

bool get_bool(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return false;
  if (!it->is_boolean()) fail(where, std::string("\"") + key + "\" must be true or false");
  return it->get<bool>();
}

// Accepts lo and hi themselves. The range is tested on the wide value, before it is narrowed to
// int. A number such as 5.0 is refused because JSON reads it as a floating-point value.
int get_int(const json& v, const std::string& where, long lo, long hi) {
  if (!v.is_number_integer()) fail(where, "must be a whole number");
  long long n = v.get<long long>();
  if (n < lo || n > hi) fail(where, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
  return static_cast<int>(n);
}

// A null part stays unset rather than becoming 0, so whoever uses the result can put in its own
// default.
At parse_at(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 4)
    fail(where, "\"at\" must be [x, y, width, height] (null for a blank part)");
  At at;
  std::optional<int>* parts[4] = {&at.x, &at.y, &at.w, &at.h};
  for (int i = 0; i < 4; ++i) {
    if (v[i].is_null()) continue;
    // The first two parts are positions and may be negative; the last two are sizes and start at
    // 0.
    long lo = i < 2 ? -kMaxPageSide : 0;
    *parts[i] = get_int(v[i], where + " at[" + std::to_string(i) + "]", lo, kMaxPageSide);
  }
  return at;
}

Color parse_color(const json& v, const std::string& where) {
  if (!v.is_string()) fail(where, "a colour must be \"#RRGGBB\"");
  std::string s = v.get<std::string>();
  if (s.size() != 7 || s[0] != '#') fail(where, "a colour must be \"#RRGGBB\"");
  unsigned long n = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) fail(where, "a colour must be \"#RRGGBB\"");
    // Gathers the six digits into one number that is split again below: "#1C3A05" becomes
    // 0x1C3A05, which gives 28, 58 and 5.
    n = n * 16 + static_cast<unsigned long>(d);
  }
  return {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>((n >> 8) & 0xFF),
          static_cast<std::uint8_t>(n & 0xFF)};
}

// Produces the same packed number that Font::set_style takes apart, either given directly or built
// from words.
long parse_style(const json& v, const std::string& where) {
  if (v.is_number_integer()) return get_int(v, where + " style", 0, 0x7FFF);
  if (!v.is_string()) fail(where, "\"style\" must be a number or words such as \"bold italic\"");
  // Words start from the normal weight, so "italic" alone means 400 with the italic flag, and an
  // empty text means plain 400.
  long style = 400;
  std::istringstream words(v.get<std::string>());
  for (std::string w; words >> w;) {
    std::string l = lower(w);
    // A weight word replaces just the low twelve bits, while the other words add a flag. In "bold
    // normal" the last weight wins and the result is 400.
    if (l == "normal" || l == "regular")
      style = (style & ~0xFFFL) | 400;
    else if (l == "bold")
      style = (style & ~0xFFFL) | 700;
    else if (l == "italic")
      style |= kStyleItalic;
    else if (l == "underline")
      style |= kStyleUnderline;
    else if (l == "strikeout")
      style |= kStyleStrikeout;
    else
      fail(where, "unknown font style \"" + w + "\"");
  }
  return style;
}

// Starts from base and overrides the keys that are present, so {"size": 12} keeps the base face,
// style and colour. Style is replaced as a whole: "bold" over an italic base gives upright bold,
// since set_style resets all the flags.
Font parse_font(const json& j, const Font& base, const std::string& where) {
  check_keys(j, where + " font", {"face", "size", "style", "color"});
  Font f = base;
  if (auto it = j.find("face"); it != j.end()) {
    if (!it->is_string() || clip(it->get<std::string>()).empty() || char_count(it->get<std::string>()) > 31)
      fail(where, "a font face must be a text of 1 to 31 characters");
    f.face = clip(it->get<std::string>());
  }
  if (auto it = j.find("size"); it != j.end()) f.size = get_int(*it, where + " font size", 1, 200);
  if (auto it = j.find("style"); it != j.end()) f.set_style(parse_style(*it, where));
  if (auto it = j.find("color"); it != j.end()) f.color = parse_color(*it, where);
  return f;
}

struct Context {
  ReportLayout* out = nullptr;
  // Runs on through all bands. It serves both the limit on controls and the number shown in error
  // messages.
  int controls = 0;
  // Break names that totals and tallies refer to are checked once every band is known.
  std::vector<std::pair<std::string, std::string>> reset_refs;  // (where, break name)
  std::vector<std::pair<std::string, std::string>> tally_refs;  // (where, detail name)
};

// Names of breaks and details are stored as written and also noted in cx, so parse_layout can
// check them once the bands have been read.
Total parse_total(const json& j, const std::string& where, Context& cx) {
  check_keys(j, where + " total", {"kind", "reset", "tally", "store"});
  Total t;
  std::string kind = lower(get_string(j, "kind", where + " total", true));
  if (kind == "sum")
    t.kind = TotalKind::Sum;
  else if (kind == "count")
    t.kind = TotalKind::Count;
  else
    fail(where, "a total's kind is \"sum\" or \"count\"");
  std::string reset = get_string(j, "reset", where + " total");
  // The lowered copy is just for comparing with the fixed words; a break name keeps its spelling.
  // The fixed words come first, so "Page" always means the page and never a break of that name.
  std::string l = lower(reset);
  if (reset.empty() || l == "own")
    t.reset = ResetKind::Own;
  else if (l == "never")
    t.reset = ResetKind::Never;
  else if (l == "page")
    t.reset = ResetKind::Page;
  else {
    t.reset = ResetKind::Break;
    t.reset_break = reset;
    cx.reset_refs.emplace_back(where, reset);
  }
  if (auto it = j.find("tally"); it != j.end()) {
    if (!it->is_array()) fail(where, "\"tally\" must be a list of detail names");
    for (auto& d : *it) {
      if (!d.is_string()) fail(where, "\"tally\" must be a list of detail names");
      t.tally.push_back(d.get<std::string>());
      // The place is stored with the name, so that the late check can still point at the control
      // that holds the total.
      cx.tally_refs.emplace_back(where, d.get<std::string>());
    }
  }
  t.store = get_string(j, "store", where + " total");
  return t;
}

// The type is read first because it selects the allowed keys. After that the same reads serve
// every type: a key that does not belong to the type has already been refused, so its field simply
// gets the value for a missing key.
Control parse_control(const json& j, const std::string& where, const Font& report_font, Context& cx) {
  if (!j.is_object()) fail(where, "a control must be an object");
  std::string type = lower(get_string(j, "type", where, true));
  Control c;
  if (type == "string") {
    check_keys(j, where,
               {"type", "name", "use", "picture", "page_number", "at", "align", "font", "hidden", "condensed", "total"});
    c.kind = ControlKind::String;
  } else if (type == "text") {
    check_keys(j, where, {"type", "name", "text", "at", "align", "font", "hidden"});
    c.kind = ControlKind::Text;
  } else if (type == "image") {
    check_keys(j, where, {"type", "name", "file", "at", "hidden"});
    c.kind = ControlKind::Image;
  } else if (type == "line" || type == "box") {
    check_keys(j, where, {"type", "name", "at", "hidden", "width", "color", "fill"});
    c.kind = type == "line" ? ControlKind::Line : ControlKind::Box;
  } else {
    fail(where, "unknown control type \"" + type + "\"");
  }
  c.name = get_string(j, "name", where);
  c.use = get_string(j, "use", where);
  c.picture = get_string(j, "picture", where);
  c.page_number = get_bool(j, "page_number", where);
  // An image keeps its file name in the same field that holds the words of a text control, so kind
  // must be known before text is interpreted.
  c.text = get_string(j, c.kind == ControlKind::Image ? "file" : "text", where);
  c.hidden = get_bool(j, "hidden", where);
  c.condensed = get_bool(j, "condensed", where);
  if (auto it = j.find("at"); it != j.end()) c.at = parse_at(*it, where);
  if (auto it = j.find("align"); it != j.end()) {
    // A value that is not a text becomes "" here and so ends in the same error as an unknown word.
    std::string a = it->is_string() ? lower(it->get<std::string>()) : "";
    if (a == "left")
      c.align = Align::Left;
    else if (a == "right")
      c.align = Align::Right;
    else if (a == "center")
      c.align = Align::Center;
    else
      fail(where, "\"align\" is \"left\", \"right\" or \"center\"");
  }
  // The report font is the base, so a control's font needs to name just what differs from it.
  if (auto it = j.find("font"); it != j.end()) c.font = parse_font(*it, report_font, where);
  if (auto it = j.find("width"); it != j.end()) c.line_width = get_int(*it, where + " width", 0, 1000);
  if (auto it = j.find("color"); it != j.end()) c.color = parse_color(*it, where);
  if (auto it = j.find("fill"); it != j.end()) c.fill = parse_color(*it, where);
  if (auto it = j.find("total"); it != j.end()) c.total = parse_total(*it, where, cx);

  if (c.kind == ControlKind::String) {
    // A count tallies occurrences and can do without a variable. A sum or a plain value needs
    // "use", and a page number excludes both a variable and a total.
    const bool counts = c.total.kind == TotalKind::Count;
    if (c.page_number && (!c.use.empty() || c.total.kind != TotalKind::None))
      fail(where, "a page number shows no variable and no total");
    if (!c.page_number && !counts && c.use.empty())
      fail(where, "a string control needs \"use\" (the variable it shows)");
  }
  if (c.kind == ControlKind::Image && c.text.empty()) fail(where, "an image needs \"file\"");
  return c;
}

// Case is ignored in the comparison, but the error shows the word as it was written.
BandKind parse_band_kind(const std::string& k, const std::string& where) {
  std::string l = lower(k);
  if (l == "page_header") return BandKind::PageHeader;
  if (l == "page_footer") return BandKind::PageFooter;
  if (l == "group_header") return BandKind::GroupHeader;
  if (l == "group_footer") return BandKind::GroupFooter;
  if (l == "detail") return BandKind::Detail;
  if (l == "report_footer") return BandKind::ReportFooter;
  fail(where, "unknown band kind \"" + k + "\"");
}

// The order of steps matters. The sheet size must be known before bands are placed, the report
// font before controls inherit it, and the breaks before bands refer to them by index. References
// from totals come last. The first problem throws, leaving out half filled, so parse_report passes
// a temporary.
void parse_layout(const json& j, ReportLayout& out) {
  Context cx;
  cx.out = &out;
  check_keys(j, "REPORT", {"name", "at", "paper", "landscape", "font", "breaks", "bands"});
  if (auto n = get_string(j, "name", "REPORT"); !n.empty()) out.name = n;
  auto at = j.find("at");
  if (at == j.end()) fail("REPORT", "\"at\" (the page area) is required");
  out.at = parse_at(*at, "REPORT");
  // parse_at lets parts be null, but the page area is dereferenced without further checks from
  // here on and supplies the defaults for bands, so all four must be set.
  if (!out.at.x || !out.at.y || !out.at.w || !out.at.h || *out.at.w <= 0 || *out.at.h <= 0)
    fail("REPORT", "\"at\" needs all four parts and a positive width and height");

  if (auto p = j.find("paper"); p != j.end()) {
    if (p->is_string() && lower(p->get<std::string>()) == "letter") {
      out.paper = Paper::Letter;
    } else if (p->is_array() && p->size() == 2) {
      out.paper = Paper::User;
      out.paper_width = get_int((*p)[0], "REPORT paper width", 1000, kMaxPageSide);
      out.paper_height = get_int((*p)[1], "REPORT paper height", 1000, kMaxPageSide);
    } else {
      fail("REPORT", "\"paper\" is \"letter\" or [width, height]");
    }
  }
  out.landscape = get_bool(j, "landscape", "REPORT");
  // A turned sheet: the page area is measured across its long side.
  const int sheet_w = out.landscape ? out.paper_height : out.paper_width;
  // Width and height trade places when landscape is set: paper [8000, 11000] gives a sheet 11000
  // wide and 8000 high. The paper fields themselves stay unturned.
  const int sheet_h = out.landscape ? out.paper_width : out.paper_height;
  if (*out.at.x < 0 || *out.at.y < 0 || *out.at.x + *out.at.w > sheet_w || *out.at.y + *out.at.h > sheet_h)
    fail("REPORT", "the page area does not fit on the paper");
  if (auto f = j.find("font"); f != j.end()) out.font = parse_font(*f, Font{}, "REPORT");

  if (auto b = j.find("breaks"); b != j.end()) {
    if (!b->is_array()) fail("REPORT", "\"breaks\" must be a list, outermost first");
    if (b->size() > static_cast<std::size_t>(kMaxBreakLevels))
      fail("REPORT", "at most " + std::to_string(kMaxBreakLevels) + " nested breaks");
    for (auto& e : *b) {
      std::string where = "break " + std::to_string(out.breaks.size() + 1);
      check_keys(e, where, {"name", "on"});
      Break br{get_string(e, "name", where, true), get_string(e, "on", where, true)};
      // Looks through the breaks added so far. break_index ignores case, so "Region" and "region"
      // count as the same name.
      if (out.break_index(br.name) >= 0) fail(where, "a second break named \"" + br.name + "\"");
      out.breaks.push_back(std::move(br));
    }
  }

  auto bands = j.find("bands");
  if (bands == j.end() || !bands->is_array()) fail("REPORT", "\"bands\" must be a list");
  std::set<std::pair<int, int>> group_bands;  // (break, kind) already given
  // Indexed by the number of the band kind, with one slot for each of the six kinds
  // parse_band_kind returns. Adding a kind means enlarging this array.
  int singles[6] = {};
  for (auto& e : *bands) {
    std::string where = "band " + std::to_string(out.bands.size() + 1);
    check_keys(e, where, {"kind", "name", "at", "break", "page_after", "controls"});
    Band band;
    band.kind = parse_band_kind(get_string(e, "kind", where, true), where);
    band.name = get_string(e, "name", where);
    // From here on messages for this band carry its name too, for example: band 3 "totals".
    if (!band.name.empty()) where += " \"" + band.name + "\"";
    // Names are optional and any number of bands may go without one; only given names must differ,
    // because totals find their detail by name.
    if (!band.name.empty() && out.band_index(band.name) >= 0) fail(where, "a second band with this name");
    if (auto a = e.find("at"); a != e.end()) band.at = parse_at(*a, where);
    band.page_after = get_bool(e, "page_after", where);

    const bool group = band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter;
    auto br = e.find("break");
    if (group) {
      std::string name = get_string(e, "break", where, true);
      band.break_index = out.break_index(name);
      if (band.break_index < 0) fail(where, "no break named \"" + name + "\"");
      // The pair of break and kind allows one header and one footer for each break. insert reports
      // false when the pair is already there.
      if (!group_bands.insert({band.break_index, static_cast<int>(band.kind)}).second)
        fail(where, "a second " + std::string(band.kind == BandKind::GroupHeader ? "header" : "footer") +
                        " for break \"" + name + "\"");
    } else if (band.kind == BandKind::Detail) {
      // A detail that names no break belongs to the innermost one: with three breaks that is index
      // 2, and with none it is -1. An explicit null puts the detail outside all breaks, also as
      // -1.
      band.break_index = static_cast<int>(out.breaks.size()) - 1;
      if (br != e.end() && br->is_null()) {
        band.break_index = -1;
      } else if (br != e.end()) {
        std::string name = get_string(e, "break", where);
        band.break_index = out.break_index(name);
        if (band.break_index < 0) fail(where, "no break named \"" + name + "\"");
      }
    } else {
      // The mere presence of the key is refused, even with null as its value.
      if (br != e.end()) fail(where, "only group bands and details sit in a break");
      int& n = singles[static_cast<int>(band.kind)];
      if (++n > 1) fail(where, "a report has at most one band of this kind");
    }

    // What the layout places lies on the paper: a band or control off it would print nothing.
    const int left = band.at.x.value_or(*out.at.x), top = band.at.y.value_or(0);
    // Unset parts fall back to the page area's left edge and width, and to 0 for top and height.
    // On a sheet 8500 wide, a band at x = 1000 with width 8000 reaches 9000 and is refused.
    if (left < 0 || left + band.at.w.value_or(*out.at.w) > sheet_w || top < 0 ||
        top + band.at.h.value_or(0) > sheet_h)
      fail(where, "the band lies off the paper");
    if (auto c = e.find("controls"); c != e.end()) {
      if (!c->is_array()) fail(where, "\"controls\" must be a list");
      for (auto& cj : *c) {
        // Counts before parsing, so the limit stops the work at the first control too many. The
        // number is not restarted per band: after five controls in band 1, band 2 begins with
        // control 6.
        if (++cx.controls > kMaxControls)
          fail("REPORT", "more than " + std::to_string(kMaxControls) + " controls");
        std::string cwhere = where + " control " + std::to_string(cx.controls);
        band.controls.push_back(parse_control(cj, cwhere, out.font, cx));
        // A control's position is relative to its band. Its x may be negative while the sum stays
        // on the sheet: -100 in a band at 300 lands at 200. Its y may not be negative, even where
        // the band has room above it.
        const At& a = band.controls.back().at;
        const int x = left + a.x.value_or(0), y = a.y.value_or(0);
        if (x < 0 || x + a.w.value_or(0) > sheet_w || y < 0 || top + y + a.h.value_or(0) > sheet_h)
          fail(cwhere, "the control lies off the paper");
      }
    }
    // The band joins the list only now, so the duplicate check above never finds the band itself.
    // It is moved, so nothing may use it after this.
    out.bands.push_back(std::move(band));
  }

  for (auto& [where, name] : cx.reset_refs)
    if (out.break_index(name) < 0) fail(where, "a total resets at \"" + name + "\", which is no break");
  // This has to wait for all bands, because a total in a header may be fed by a detail that stands
  // further down in the file.
  for (auto& [where, name] : cx.tally_refs) {
    int b = out.band_index(name);
    if (b < 0 || out.bands[static_cast<std::size_t>(b)].kind != BandKind::Detail)
      fail(where, "a total is fed by \"" + name + "\", which is no detail");
  }
}

}  // namespace

// Packs weight and flags into one number, the reverse of set_style. The weight takes the low
// twelve bits; a larger one would be cut.
long Font::style() const {
  long s = weight & 0xFFF;
  if (italic) s |= kStyleItalic;
  if (underline) s |= kStyleUnderline;
  if (strikeout) s |= kStyleStrikeout;
  return s;
}

void Font::set_style(long s) {
  weight = static_cast<int>(s & 0xFFF);
  // A zero weight means normal, so after set_style(0) the call style() returns 400 and not 0.
  if (weight == 0) weight = 400;
  italic = (s & kStyleItalic) != 0;
  underline = (s & kStyleUnderline) != 0;
  strikeout = (s & kStyleStrikeout) != 0;
}

int ReportLayout::control_count() const {
  int n = 0;
  for (auto& b : bands) n += static_cast<int>(b.controls.size());
  return n;
}

// Returns the position of the first match, or -1. A blank name matches nothing, so it can never
// pick out one of the unnamed bands.
int ReportLayout::band_index(std::string_view name) const {
  if (clip(name).empty()) return -1;
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (equal_nocase(clip(bands[i].name), clip(name))) return static_cast<int>(i);
  return -1;
}

// Breaks are listed outermost first, so the index is also the nesting depth: 0 is the outermost.
// Blank names and names not found give -1.
int ReportLayout::break_index(std::string_view name) const {
  if (clip(name).empty()) return -1;
  for (std::size_t i = 0; i < breaks.size(); ++i)
    if (equal_nocase(clip(breaks[i].name), clip(name))) return static_cast<int>(i);
  return -1;
}

// out is cleared first and filled only when the whole layout has passed, so a caller sees either a
// complete layout or an empty one.
Status parse_report(std::string_view text, ReportLayout& out) {
  out = ReportLayout{};
  try {
    json j = json::parse(text.begin(), text.end());
    ReportLayout layout;
    parse_layout(j, layout);
    out = std::move(layout);
    return Status::success();
  } catch (const ParseError& e) {
    return Status::error(Fault::Layout, "REPORT layout: " + e.message);
  } catch (const json::exception& e) {
    return Status::error(Fault::Layout, std::string("REPORT layout is no valid JSON: ") + e.what());
  }
}

// When the file cannot be opened, out keeps its former content; once the text reaches
// parse_report, a failure leaves it empty.
Status load_report_file(const std::string& path, ReportLayout& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::error(Fault::Io, "cannot read the layout file " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return parse_report(s.str(), out);
}

// Writes the page area, the paper and one detail's area as a single line. Unset parts stay blank
// between the commas, so x = 500 and width = 7000 alone give AT(500,,7000,).
std::string geometry_line(const ReportLayout& l, std::string_view detail_band) {
  auto part = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); };
  auto at = [&](const At& a) {
    return "AT(" + part(a.x) + "," + part(a.y) + "," + part(a.w) + "," + part(a.h) + ")";
  };
  std::string out = "#REPORT," + at(l.at) + ",PAPER(";
  if (l.paper == Paper::Letter)
    out += "PAPER:LETTER)";
  else
    out += "PAPER:USER," + std::to_string(l.paper_width) + "," + std::to_string(l.paper_height) + ")";
  out += "#DETAIL,";
  At detail;
  // An empty or unknown name yields -1 and falls back to the first detail band. A name that is
  // found is used whatever the kind of its band.
  const int named = detail_band.empty() ? -1 : l.band_index(detail_band);
  if (named >= 0) {
    detail = l.bands[static_cast<std::size_t>(named)].at;
  } else {
    for (auto& b : l.bands)
      if (b.kind == BandKind::Detail) {
        detail = b.at;
        break;
      }
  }
  // With no detail band at all, detail still has its four parts unset and prints as AT(,,,).
  return out + at(detail);
}

}  // namespace rt::report
