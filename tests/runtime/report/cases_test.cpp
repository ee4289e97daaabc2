// One generic driver for the case files in cases/: a REPORT layout, the variables it binds, the
// rows printed, and the pages expected, line by line. A fixed bug becomes one more case file.
//
// Case file: {"about", "variables": {name: "text"|"real"|"decimal"|"long"}, "layout": {...},
//   "setup": [{"page_after": band} | {"hide": n} | {"landscape": true}],
//   "rows": [{"@print": detail (default: the first detail), variable: value, ...}],
//   "end": "finish" (default) | "cancel", "show_top": false,
//   "expect": {"pages": [[line, ...], ...], "variables": {name: text}}}
// A line is the texts of one row of the page, left to right, joined by " | "; with "show_top"
// it starts with the row's top in thousandths of an inch and ": ".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "rt/report/wmf.h"
#include "support/report_fixture.h"

namespace rt::report {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

fs::path cases_dir() {
  return fs::path(ZELK_SOURCE_DIR) / "tests/runtime/report/cases";
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(cases_dir()))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

json load_case(const std::string& name) {
  std::ifstream in(cases_dir() / (name + ".json"));
  return json::parse(in);
}

std::vector<std::string> lines_with_tops(const std::string& file) {
  WmfPage page;
  if (!read_wmf_file(file, page)) return {"<unreadable>"};
  std::map<int, std::vector<std::pair<int, std::string>>> rows;
  for (auto& op : page.ops)
    if (op.kind == WmfOp::Kind::Text) rows[op.y].emplace_back(op.clipped ? op.clip.x : op.x, op.text);
  std::vector<std::string> out;
  for (auto& [y, items] : rows) {
    std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string line = std::to_string(y) + ": ";
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? " | " : "") + items[i].second;
    out.push_back(line);
  }
  return out;
}

std::string show(const std::vector<std::vector<std::string>>& pages) {
  std::string s;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    s += "  page " + std::to_string(p + 1) + ":\n";
    for (auto& l : pages[p]) s += "    " + l + "\n";
  }
  return s.empty() ? "  (no pages)\n" : s;
}

class ReportCase : public ::testing::TestWithParam<std::string> {};

TEST_P(ReportCase, PrintsTheExpectedPages) {
  const json c = load_case(GetParam());
  SCOPED_TRACE(c.value("about", GetParam()));
  test::Vars vars;
  for (auto& [name, type] : c.at("variables").items()) ASSERT_TRUE(vars.add(name, type.get<std::string>()));

  ReportLayout layout;
  Status s = parse_report(c.at("layout").dump(), layout);
  ASSERT_TRUE(s) << s.message;
  test::ScratchDir dir;
  Report rpt;
  s = rpt.open(layout, vars.bindings(), ReportOptions{dir.path(), "", nullptr});
  ASSERT_TRUE(s) << s.message;

  for (auto& op : c.value("setup", json::array())) {
    Status done;
    if (op.contains("page_after")) done = rpt.set_page_after(op["page_after"].get<std::string>(), true);
    if (op.contains("hide")) done = rpt.hide(op["hide"].get<int>());
    if (op.contains("unhide")) done = rpt.unhide(op["unhide"].get<int>());
    if (op.contains("landscape")) done = rpt.set_landscape(op["landscape"].get<bool>());
    ASSERT_TRUE(done) << done.message;
  }
  std::string first_detail;
  for (auto& b : layout.bands)
    if (b.kind == BandKind::Detail) {
      first_detail = b.name;
      break;
    }
  for (auto& row : c.at("rows")) {
    std::string detail = first_detail;
    for (auto& [k, v] : row.items()) {
      if (k == "@print")
        detail = v.get<std::string>();
      else
        ASSERT_TRUE(vars.set(k, v.is_string() ? v.get<std::string>() : v.dump())) << k;
    }
    s = rpt.print(detail);
    ASSERT_TRUE(s) << s.message;
  }
  s = c.value("end", "finish") == "cancel" ? rpt.end_page() : rpt.finish();
  ASSERT_TRUE(s) << s.message;

  std::vector<std::vector<std::string>> got;
  for (auto& f : rpt.pages().files())
    got.push_back(c.value("show_top", false) ? lines_with_tops(f) : test::page_lines(f));
  const auto want = c.at("expect").at("pages").get<std::vector<std::vector<std::string>>>();
  EXPECT_EQ(got, want) << "printed:\n" << show(got) << "expected:\n" << show(want);
  const json expected_vars = c["expect"].value("variables", json::object());
  for (auto& [name, value] : expected_vars.items()) {
    Variable* v = vars.find(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->text(), value.get<std::string>()) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportCase, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

// The layouts of the case files are also valid against the published schema, so the schema
// and the parser say the same thing.
TEST(ReportSchema, CaseLayoutsFollowTheSchema) {
  if (test::run_command("python3 -c 'import jsonschema' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-jsonschema is not installed";
  test::ScratchDir dir;
  std::string files;
  for (auto& name : case_names()) {
    std::ofstream(dir.file(name + ".json")) << load_case(name).at("layout").dump();
    files += " '" + dir.file(name + ".json") + "'";
  }
  const std::string schema = std::string(ZELK_SOURCE_DIR) + "/runtime/report/report.schema.json";
  const std::string check =
      "import json,sys,jsonschema\n"
      "s=json.load(open(sys.argv[1]))\n"
      "for f in sys.argv[2:]:\n"
      "  e=list(jsonschema.Draft202012Validator(s).iter_errors(json.load(open(f))))\n"
      "  [print(f, x.message) for x in e]\n";
  std::ofstream(dir.file("check.py")) << check;
  std::string out;
  EXPECT_EQ(
      test::run_command("python3 '" + dir.file("check.py") + "' '" + schema + "'" + files + " 2>&1", &out),
      0);
  EXPECT_EQ(out, "");
  // And what the parser refuses, the schema refuses too.
  const std::string bad = R"({"at": [0, 0, 100, 100], "bands": [{"kind": "detail", "controls": [
    {"type": "string", "use": "X", "pictur": "s4"}]}]})";
  ReportLayout l;
  EXPECT_FALSE(parse_report(bad, l));
  std::ofstream(dir.file("bad.json")) << bad;
  test::run_command(
      "python3 '" + dir.file("check.py") + "' '" + schema + "' '" + dir.file("bad.json") + "' 2>&1", &out);
  EXPECT_NE(out.find("pictur"), std::string::npos) << out;
}

}  // namespace
}  // namespace rt::report
