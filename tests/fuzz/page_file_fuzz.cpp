// The page-file reader on any bytes. What must hold: a file is refused, or the page read from it,
// written again, is a page file that reads back and, read and written once more, is the same
// bytes; numbering the pages of a file keeps its length and changes only its page numbers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_check.h"
#include "rt/report/wmf.h"

namespace {

namespace fs = std::filesystem;
using namespace rt::report;
using Bytes = std::vector<std::uint8_t>;

// The page drawn again with the writer, op by op.
Bytes written(const WmfPage& p) {
  // Replays the ops in the order they were read. Fonts and pictures are fetched with at(), which
  // throws on an index outside its list, so check_indices must run on a page first: a bad index is
  // then reported as a broken check and not as a stray exception.
  WmfWriter w;
  w.begin(p.width, p.height);
  for (const WmfOp& op : p.ops) {
    switch (op.kind) {
      case WmfOp::Kind::Text:
        if (op.text.empty()) break;  // nothing is drawn, and nothing is chosen for it
        // check_indices lets a font index of -1 through; no font is set for such a text.
        if (op.font >= 0) w.set_font(p.fonts.at(static_cast<std::size_t>(op.font)));
        w.set_text_color(op.color);
        w.text(op.x, op.y, op.align, op.clip, to_cp1252(op.text));
        break;
      case WmfOp::Kind::Line:
        w.line(op.x, op.y, op.x2, op.y2, op.pen_width, op.color);
        break;
      case WmfOp::Kind::Box:
        // An op holds two corners where the writer takes a size: x 10 and x2 25 give a width of
        // 15. A box without a pen is drawn with pen width 0.
        w.box(Rect{op.x, op.y, op.x2 - op.x, op.y2 - op.y}, op.pen ? op.pen_width : 0, op.color, op.fill);
        break;
      case WmfOp::Kind::Image:
        w.image(Rect{op.x, op.y, op.x2 - op.x, op.y2 - op.y}, p.dibs.at(static_cast<std::size_t>(op.dib)));
        break;
      case WmfOp::Kind::PushClip:
        w.push_clip(op.clip);
        break;
      case WmfOp::Kind::PopClip:
        w.pop_clip();
        break;
    }
  }
  return w.finish();
}

void check_indices(const WmfPage& p) {
  for (const WmfOp& op : p.ops) {
    fuzz::expect(op.font >= -1 && op.font < static_cast<int>(p.fonts.size()),
                 "a text names a font the page lacks");
    if (op.kind == WmfOp::Kind::Image)
      fuzz::expect(op.dib >= 0 && op.dib < static_cast<int>(p.dibs.size()),
                   "an image names a picture the page lacks");
  }
  for (const Dib& d : p.dibs) {
    // Three bytes a pixel, each row rounded up to a multiple of 4: a width of 5 gives 15, so 16,
    // and with a height of 2 the picture must hold 40 + 32 = 72 bytes.
    const std::size_t stride = (static_cast<std::size_t>(d.width) * 3 + 3) / 4 * 4;
    fuzz::expect(
        d.width > 0 && d.height > 0 && d.bytes.size() == 40 + stride * static_cast<std::size_t>(d.height),
        "a picture's bytes are not its size");
  }
}

// Numbers the bytes as page 3 of 12 and returns what the file then holds. Numbering works in place
// on a path, so the bytes go through a scratch file; the inner block closes the stream, which
// flushes it before the file is opened again.
Bytes stamped(const Bytes& bytes, int* count) {
  {
    std::ofstream out((fuzz::scratch_folder("page") / "page.wmf"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const Status st = stamp_page_numbers((fuzz::scratch_folder("page") / "page.wmf").string(), 3, 12, count);
  fuzz::expect(st || st.fault == Fault::PageFile, "numbering a page fails otherwise than on a foreign file",
               st.message);
  std::ifstream in((fuzz::scratch_folder("page") / "page.wmf"), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixed layout is 7 characters of "Pagina ", 5 places, " de " at index 12 and 5 places more,
// 21 in all. What stands in the places is not looked at.
bool is_page_count(const std::string& t) {
  return t.size() == 21 && t.rfind("Pagina ", 0) == 0 && t.compare(12, 4, " de ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, data + size);
  WmfPage page;
  const bool read = read_wmf(input, page).ok();
  int count = 0;
  const Bytes numbered = stamped(input, &count);
  fuzz::expect(numbered.size() == input.size(), "numbering a page changed its length");
  if (!read) {
    fuzz::expect(numbered == input, "a foreign file was numbered");
    return 0;
  }
  check_indices(page);
  WmfPage again;
  fuzz::expect(read_wmf(numbered, again).ok(), "a numbered page does not read");
  // Only the number of ops is compared here; the texts are compared further down, on our own file.
  fuzz::expect(again.ops.size() == page.ops.size(), "numbering a page changed its drawing");

  const Bytes first = written(page);
  WmfPage ours;
  const Status st = read_wmf(first, ours);
  fuzz::expect(st.ok(), "a page file we wrote does not read back", st.message);
  check_indices(ours);
  const Bytes second = written(ours);
  if (second != first) {
    // With both ends given, mismatch stops at the end of the shorter one, so when one file is the
    // start of the other the offset reported is the shorter length.
    const auto at = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    fuzz::broken("a page file read back and written again is other bytes",
                 "first difference at byte " + std::to_string(at.first - first.begin()) + " of " +
                     std::to_string(first.size()) + " and " + std::to_string(second.size()));
  }

  // Our own file, numbered: its page numbers and nothing else changed.
  const Bytes ours_numbered = stamped(first, &count);
  WmfPage back;
  fuzz::expect(read_wmf(ours_numbered, back).ok(), "our numbered page does not read");
  const auto before = ours.texts(), after = back.texts();
  // This comes before the loop because one index walks both lists.
  fuzz::expect(before.size() == after.size(), "numbering changed the texts");
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ++changed;
    fuzz::expect(is_page_count(before[i]) && after[i] == "Pagina     3 de    12", "numbering changed a text",
                 before[i] + " -> " + after[i]);
  }
  // A text that already read page 3 of 12 comes out the same and is skipped above, so fewer texts
  // may change than were numbered, but not more.
  fuzz::expect(changed <= count, "more texts changed than were numbered");
  return 0;
}
