/*
 * Turns case files into ReportCase values, lists a folder's cases in order and reads the texts
 * back from printed pages. Parsing takes two passes: read_lines joins the includes into one list
 * of lines that remember their origin, then parse_case walks it and sends indented lines to the
 * table or block opened last. A malformed line throws, so the caller doesn't get a half-read case.
 */
#include "report_case.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "rt/report/wmf.h"
#include "rt/text.h"
#include "rt/ui/display.h"

namespace zelktest {

namespace {

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Empty cells are kept: "1 |  | x" gives "1", "" and "x", and even an empty text gives one empty
// cell. The cell count in parse_case relies on this.
std::vector<std::string> split_cells(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = s.find('|', start);
    out.push_back(trim(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace

namespace {

// The origin travels with the text, because once the includes are joined an index no longer tells
// the file or its line.
struct SourceLine {
  std::string text, where;  // "file:line"
};

// The file's lines, each "include: NAME" replaced by the lines of NAME (beside the file).
void read_lines(const std::string& path, std::vector<SourceLine>& out, int depth) {
  std::ifstream in(path);
  // The case itself has depth 0, so four levels of includes are read and a fifth throws; this also
  // ends a file that includes itself.
  if (!in || depth > 4) throw std::runtime_error("cannot read " + path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("include:", 0) == 0) {
      const std::string name = trim(line.substr(8));
      read_lines((std::filesystem::path(path).parent_path() / name).string(), out, depth + 1);
      continue;
    }
    out.push_back({line, path + ":" + std::to_string(n)});
  }
}

}  // namespace

ReportCase parse_case(const std::string& path) {
  std::vector<SourceLine> lines;
  read_lines(path, lines, 0);
  ReportCase c;
  c.file = path;
  // Both pointers reach into c. They are cleared at each unindented line, before another push_back
  // can move the vector's elements and leave table dangling.
  std::vector<std::string>* block = nullptr;  // indented lines go here
  CaseTable* table = nullptr;
  std::string line, where;
  auto fail = [&](const std::string& why) { throw std::runtime_error(where + ": " + why); };
  for (const SourceLine& source : lines) {
    line = source.text;
    where = source.where;
    // Tested before blank lines and #, so an indented "  # x" inside a block is data, while an
    // unindented blank or # line closes the block.
    if (line.rfind("  ", 0) == 0) {
      std::string body = line.substr(2);
      if (table) {
        auto cells = split_cells(body);
        if (cells.size() != table->columns.size()) fail("row has " + std::to_string(cells.size()) + " cells");
        table->rows.push_back(cells);
      } else if (block) {
        block->push_back(body);
      } else {
        fail("indented line outside a block");
      }
      continue;
    }
    table = nullptr;
    block = nullptr;
    if (trim(line).empty() || line[0] == '#') continue;
    std::size_t colon = line.find(':');
    if (line.rfind("set ", 0) == 0) {
      // Split at the = and not at the colon, since the name holds one: "set GLO:DESDE = 0001"
      // gives GLO:DESDE and 0001.
      std::size_t eq = line.find('=');
      if (eq == std::string::npos) fail("set without =");
      c.globals.emplace_back(trim(line.substr(4, eq - 4)), trim(line.substr(eq + 1)));
    } else if (line.rfind("table ", 0) == 0 && colon != std::string::npos) {
      c.tables.push_back({trim(line.substr(6, colon - 6)), split_cells(line.substr(colon + 1)), {}});
      table = &c.tables.back();
    } else if (line.rfind("queue ", 0) == 0 && colon != std::string::npos) {
      std::size_t name_end = line.rfind(':');  // queue names hold a colon themselves
      c.queues.push_back({trim(line.substr(6, name_end - 6)), split_cells(line.substr(name_end + 1)), {}});
      table = &c.queues.back();
    } else if (line.rfind("expect ", 0) == 0 && colon != std::string::npos) {
      std::string what = trim(line.substr(7, colon - 7));
      // Indexing creates the entry even when no line follows, so a bare "expect messages:" demands
      // that there be none. A repeated name adds to the same lines.
      block = &c.expect[what];
      std::string rest = trim(line.substr(colon + 1));
      if (!rest.empty()) block->push_back(rest);
    } else if (colon != std::string::npos) {
      std::string key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
      if (key == "procedure")
        c.procedure = value;
      else if (key == "destino")
        c.destino = value;
      else if (key == "right")
        c.right = value != "no";
      else if (key == "export")
        c.export_format = value;
      else if (key == "top") {
        std::istringstream in(value);
        if (!(in >> c.printed_top)) fail("top: the printed rows' top in thousandths of an inch");
      } else if (key == "visible") {
        ReportCase::Visible v;
        std::istringstream in(value);
        if (!(in >> v.slot >> v.from >> v.to)) fail("visible: slot from to");
        c.visible.push_back(v);
      } else if (key == "answer") {
        const std::size_t blank = value.find(' ');
        const unsigned button = rt::ui::parse_button(value.substr(0, blank));
        if (button == 0 || blank == std::string::npos) fail("answer: Button text-the-box-holds");
        c.answers.push_back({button, trim(value.substr(blank + 1))});
      } else
        fail("unknown key " + key);
    } else {
      fail("cannot read the line");
    }
  }
  if (c.procedure.empty()) fail("no procedure");
  return c;
}

std::vector<std::string> case_files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".case") out.push_back(e.path().string());
  // The directory gives its entries in no set order; sorting keeps the list the same between runs.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> page_lines(const std::string& page_file, int top) {
  rt::report::WmfPage page;
  if (!rt::report::read_wmf_file(page_file, page)) return {"<not a page file>"};
  // Texts are grouped by their exact y, so two that differ by one unit become two lines. The map
  // yields the smallest y first, and sorting the pairs puts each line in order of x.
  std::map<int, std::vector<std::pair<int, std::string>>> rows;
  for (const auto& op : page.ops) {
    if (op.kind != rt::report::WmfOp::Kind::Text || op.y < top) continue;
    std::string t = rt::clip(rt::trim_left(op.text));
    if (!t.empty()) rows[op.y].emplace_back(op.x, t);
  }
  std::vector<std::string> out;
  for (auto& [y, texts] : rows) {
    std::sort(texts.begin(), texts.end());
    std::string l;
    for (const auto& [x, t] : texts) l += (l.empty() ? "" : "  ") + t;
    out.push_back(l);
  }
  return out;
}

}  // namespace zelktest
