/*
 * Gives the report tests their common ground: page files read back as lines of text, a folder per
 * test, variables to bind, and outside programs to run. The usual path is to add variables, open a
 * report on their bindings, set values before each print, and then compare the lines of the stored
 * pages.
 */
#include "report_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "rt/report/wmf.h"

namespace rt::report::test {

std::vector<std::string> page_lines(const std::string& page_file) {
  WmfPage page;
  Status s = read_wmf_file(page_file, page);
  // An unreadable page becomes a single line with the message in angle brackets, so a failed
  // comparison shows the reason.
  if (!s) return {"<" + s.message + ">"};
  std::map<int, std::vector<std::pair<int, std::string>>> rows;
  for (auto& op : page.ops) {
    if (op.kind != WmfOp::Kind::Text) continue;
    // For right-aligned or centred text x is not the left edge, so the clip's edge is used: text
    // right-aligned at 4000 in a box from 3000 sorts at 3000.
    const int left = op.clipped ? op.clip.x : op.x;
    rows[op.y].emplace_back(left, op.text);
  }
  std::vector<std::string> lines;
  for (auto& [y, items] : rows) {
    std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string line;
    for (auto& [x, t] : items) line += (line.empty() ? "" : " | ") + t;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::vector<std::string>> run_lines(const PageSet& pages) {
  std::vector<std::vector<std::string>> out;
  for (auto& f : pages.files()) out.push_back(page_lines(f));
  return out;
}

ScratchDir::ScratchDir() {
  std::string t = (std::filesystem::temp_directory_path() / "zelk-report-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the string's own buffer.
  if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
  path_ = t;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // A test may have taken rights away from the folder, and its entries could not be removed
  // without them. The error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(path_, ec);
}

Status Vars::add(const std::string& name, const std::string& type) {
  if (type == "text") {
    // A deque leaves its elements in place when it grows at the end, so variables bound earlier
    // stay valid.
    texts_.emplace_back();
    bindings_.bind_value(name, texts_.back());
  } else if (type == "real") {
    reals_.push_back(0);
    bindings_.bind_value(name, reals_.back());
  } else if (type == "decimal") {
    decimals_.emplace_back();
    bindings_.bind_value(name, decimals_.back());
  } else if (type == "long") {
    longs_.push_back(0);
    bindings_.bind_value(name, longs_.back());
  } else {
    return Status::error(Fault::Binding, "unknown variable type " + type);
  }
  return Status::success();
}

bool Vars::set(const std::string& name, const std::string& value) {
  Variable* v = bindings_.find(name);
  return v && v->set_text(value);
}

int run_command(const std::string& command, std::string* output) {
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  std::string out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // The output is read to its end first; a program with a full pipe would otherwise never finish.
  // Death by a signal gives -1.
  const int rc = ::pclose(p);
  if (output) *output = out;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace rt::report::test
