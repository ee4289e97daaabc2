// The layout engine: controls that the layout gives no position get one on a grid in declaration
// order. A prompt starts a row and its input follows it in the input column; entries that follow an
// entry (year, month, period) and "..." buttons stay on that row; other buttons go to a bottom
// row, right-aligned. An entry of a long text picture shows at most 40 characters (it scrolls).
// Units are dialog units of the window font.
#include <algorithm>

#include "rt/picture.h"
#include "rt/text.h"
#include "rt/ui/layout.h"

namespace rt::ui {

namespace {

constexpr int kMargin = 6;
constexpr int kGap = 4;
constexpr int kChar = 4;      // average character width
constexpr int kLine = 10;     // height of a one-line control
constexpr int kCaption = 10;  // room for a group's caption
constexpr int kWidestEntry = 40;  // characters shown of a long text picture; the rest scrolls
constexpr int kCellMargin = 6;    // a list cell's room beside its text
constexpr int kScrollBar = 10;    // a list's scroll bar and frame

int chars(std::string_view s) {
  std::string plain;
  for (char c : s)
    if (c != '&') plain.push_back(c);
  return static_cast<int>(char_count(plain));
}

int picture_chars(const std::string& pic, int fallback) {
  if (pic.empty()) return fallback;
  int w = Picture::parse(pic).width();
  return w > 0 ? w : fallback;
}

bool is_lookup_button(const ControlDef& c) {
  return c.kind == ControlKind::Button && clip(c.text) == "...";
}

// A prompt-like control: text only, starts a row in the label column.
bool is_label(const ControlDef& c) {
  return c.kind == ControlKind::Prompt || (c.kind == ControlKind::String && c.use.empty());
}

Rect natural_size(const ControlDef& c) {
  Rect r;
  r.h = kLine;
  switch (c.kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
      r.w = c.use.empty() ? chars(c.text) * kChar + kGap : picture_chars(c.picture, 10) * kChar + kGap;
      break;
    case ControlKind::Entry:
      r.w = std::clamp(picture_chars(c.picture, 10), 4, kWidestEntry) * kChar + 8;
      break;
    case ControlKind::Text:
      r.w = std::clamp(picture_chars(c.picture, 30), 10, kWidestEntry) * kChar + 8;
      r.h = 3 * kLine;
      break;
    case ControlKind::DropList: {
      int widest = 4;
      std::string_view items = c.items;
      while (true) {
        auto bar = items.find('|');
        widest = std::max(widest, chars(items.substr(0, bar)));
        if (bar == std::string_view::npos) break;
        items.remove_prefix(bar + 1);
      }
      r.w = widest * kChar + 20;
      break;
    }
    case ControlKind::List: {
      // Each column as wide as its picture or its heading, whichever is wider, with its margins;
      // then the scroll bar.
      int w = 0;
      for (auto& col : c.columns)
        w += col.width > 0 ? col.width
                           : std::max(picture_chars(col.picture, 10), chars(col.heading)) * kChar + kCellMargin;
      r.w = std::max(w + kScrollBar, 80);
      r.h = (c.rows > 0 ? c.rows : 8) * kLine + kLine;
      break;
    }
    case ControlKind::Check:
    case ControlKind::Radio:
      r.w = chars(c.text) * kChar + 14;
      break;
    case ControlKind::Button:
      if (is_lookup_button(c)) {
        r.w = 12;
        r.h = 12;
      } else {
        r.w = std::max(chars(c.text) * kChar + 12 + (c.icon.empty() ? 0 : 12), 40);
        r.h = 14;
      }
      break;
    case ControlKind::Image:
      r.w = 32;
      r.h = 32;
      break;
    case ControlKind::Progress:
      r.w = 120;
      break;
    default:
      r.w = 0;
      r.h = 0;
      break;
  }
  return r;
}

struct Extent {
  int right = 0, bottom = 0;
};

class Placer {
 public:
  explicit Placer(WindowDef& w) : w_(w) {}

  std::vector<ControlDef*> children(int parent) {
    std::vector<ControlDef*> out;
    for (auto& c : w_.controls)
      if (c.number > 0 && c.parent == parent && c.kind != ControlKind::Menu && c.kind != ControlKind::Item)
        out.push_back(&c);
    return out;
  }

  // Applies the written position and size; false when the control must be placed.
  static bool apply_at(ControlDef& c) {
    Rect n = natural_size(c);
    c.rect.w = c.at.w.value_or(n.w);
    c.rect.h = c.at.h.value_or(n.h);
    if (!c.at.placed()) return false;
    c.rect.x = *c.at.x;
    c.rect.y = *c.at.y;
    return true;
  }

  // Lays out the children of `parent` from (ox, oy); returns how far they reach.
  Extent flow(int parent, int ox, int oy) {
    auto kids = children(parent);
    Extent ext{ox, oy};
    int label_w = 0;
    for (auto* c : kids)
      if (!c->at.placed() && is_label(*c)) label_w = std::max(label_w, c->at.w.value_or(natural_size(*c).w));
    const int input_x = ox + (label_w ? label_w + kGap : 0);

    bool row_open = false;   // a row has been started
    bool fresh = false;      // the row holds only its prompt
    bool entry_row = false;  // the row's last input is an entry or a "..." button
    int row_y = oy, row_h = 0, next_x = input_x;
    std::vector<ControlDef*> bottom;

    auto new_row = [&](int x) {
      if (row_open) row_y += row_h + kGap;
      row_open = true;
      row_h = 0;
      next_x = x;
    };
    auto put = [&](ControlDef& c) {
      c.rect.x = next_x;
      c.rect.y = row_y;
      next_x += c.rect.w + 2;
      row_h = std::max(row_h, c.rect.h);
      grow(ext, c.rect);
    };

    for (auto* c : kids) {
      if (apply_at(*c)) {
        grow(ext, c->rect);
        layout_inside(*c);
        grow(ext, c->rect);
        continue;
      }
      if (is_label(*c)) {
        new_row(ox);
        put(*c);
        next_x = input_x;
        fresh = true;
        entry_row = false;
      } else if (is_lookup_button(*c)) {
        if (!row_open) new_row(input_x);
        put(*c);
        fresh = false;
        entry_row = true;
      } else if (c->kind == ControlKind::Button) {
        bottom.push_back(c);
      } else if (is_container(c->kind)) {
        new_row(ox);
        c->rect.x = ox;
        c->rect.y = row_y;
        layout_inside(*c);
        row_h = c->rect.h;
        grow(ext, c->rect);
        fresh = false;
        entry_row = false;
      } else {
        bool joins = row_open && (fresh || (entry_row && c->kind == ControlKind::Entry));
        if (!joins) new_row(input_x);
        put(*c);
        fresh = false;
        entry_row = c->kind == ControlKind::Entry;
      }
    }

    if (!bottom.empty()) {
      int total = 0;
      for (auto* b : bottom) total += b->rect.w;
      total += kGap * static_cast<int>(bottom.size() - 1);
      int y = (row_open ? std::max(ext.bottom, row_y + row_h) : ext.bottom) + 2 * kGap;
      int x = std::max(ox, ext.right - total);
      for (auto* b : bottom) {
        b->rect.x = x;
        b->rect.y = y;
        x += b->rect.w + kGap;
        grow(ext, b->rect);
      }
    }
    return ext;
  }

  // A container's children inside it; its size follows them unless the layout gave one.
  void layout_inside(ControlDef& c) {
    if (!is_container(c.kind) || c.kind == ControlKind::MenuBar) return;
    if (c.kind == ControlKind::Sheet) {
      Extent all{c.rect.x, c.rect.y};
      for (auto* tab : children(c.number)) {
        tab->rect = c.rect;
        Extent e = flow(tab->number, c.rect.x + kMargin, c.rect.y + kCaption + kGap + 4);
        all.right = std::max(all.right, e.right);
        all.bottom = std::max(all.bottom, e.bottom);
      }
      if (!c.at.w) c.rect.w = std::max(all.right - c.rect.x + kMargin, 40);
      if (!c.at.h) c.rect.h = std::max(all.bottom - c.rect.y + kMargin, 30);
      for (auto* tab : children(c.number)) tab->rect = c.rect;
      return;
    }
    Extent e = flow(c.number, c.rect.x + kMargin, c.rect.y + kCaption);
    // Radios or checks one under the other that do not fit the height the layout gives their
    // frame stand side by side in it.
    if (c.at.h && e.bottom > c.rect.y + *c.at.h) {
      auto kids = children(c.number);
      bool row = !kids.empty();
      for (auto* k : kids)
        row = row && !k->at.placed() && (k->kind == ControlKind::Radio || k->kind == ControlKind::Check);
      if (row) {
        int x = c.rect.x + kMargin;
        for (auto* k : kids) {
          k->rect.x = x;
          k->rect.y = c.rect.y + kCaption;
          x += k->rect.w + kGap;
        }
      }
    }
    if (!c.at.w) c.rect.w = std::max(e.right - c.rect.x + kMargin, chars(c.text) * kChar + 2 * kMargin);
    if (!c.at.h) c.rect.h = std::max(e.bottom - c.rect.y + kGap, kCaption + kLine);
  }

  // A prompt the layout places without a width ends where the next control of its row begins:
  // the layout put it there, and the text is measured only roughly here.
  void fit_placed_labels() {
    for (auto& c : w_.controls) {
      if (!is_label(c) || !c.at.placed() || c.at.w) continue;
      for (const auto& o : w_.controls) {
        if (&o == &c || o.parent != c.parent || o.number == 0 || o.kind == ControlKind::Menu ||
            o.kind == ControlKind::Item)
          continue;
        const bool same_row = o.rect.y < c.rect.y + c.rect.h && o.rect.y + o.rect.h > c.rect.y;
        if (same_row && o.rect.x > c.rect.x && o.rect.x < c.rect.x + c.rect.w)
          c.rect.w = std::max(o.rect.x - c.rect.x - 1, kChar);
      }
    }
  }

  static void grow(Extent& e, const Rect& r) {
    e.right = std::max(e.right, r.x + r.w);
    e.bottom = std::max(e.bottom, r.y + r.h);
  }

 private:
  WindowDef& w_;
};

}  // namespace

void place_controls(WindowDef& w) {
  Placer p(w);
  Extent e = p.flow(0, kMargin, kMargin);
  p.fit_placed_labels();
  w.rect.x = w.at.x.value_or(0);
  w.rect.y = w.at.y.value_or(0);
  w.rect.w = w.at.w.value_or(e.right + kMargin);
  w.rect.h = w.at.h.value_or(e.bottom + kMargin);
}

}  // namespace rt::ui
