#include <gtest/gtest.h>

#include "classlib_test_vars.h"
#include "rt/browse.h"

namespace {

using namespace cltest;
using rt::ui::Script;
using Keys = std::vector<std::string>;

std::string code(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

// Payrolls 0002, 0004, ... 0060: thirty rows in key order.
rt::MemoryRowSource payrolls() {
  rt::MemoryRowSource s;
  for (int n = 60; n >= 2; n -= 2) s.add({{code(n)}, {code(n), "Nomina " + code(n)}});
  return s;
}

// The record buffer a list reads its starting key from and writes the chosen key into.
struct NomBuffer {
  rt::CString<5> TIPO_NOM;
};

// A selection list procedure as the siblings write one: no parameters, the protocol through the
// buffer and the request codes.
struct PayrollList {
  rt::RowSource& source;
  NomBuffer& buffer;
  int selected_calls = 0;
  void operator()() {
    rt::Bindings vars;
    auto made = rt::ui::Window::create("LISTWIN", "WINDOW", vars, {"NOM:SLCNOM"});
    ASSERT_TRUE(made) << made.error;
    rt::ui::Window& w = *made.window;
    rt::BrowseSetup setup;
    setup.list = w.number("?List");
    setup.locator = w.number("?Locator");
    setup.select_button = w.number("?Select");
    if (!buffer.TIPO_NOM.empty()) setup.start = {buffer.TIPO_NOM.str()};
    setup.on_select = [this](const rt::BrowseRow& row) {
      buffer.TIPO_NOM = row.key.at(0);
      ++selected_calls;
    };
    rt::SelectionWindow list(w, source, setup, w.number("?Cancel"));
    rt::GLOBALRESPONSE = list.Run();
  }
};

class BrowseTest : public HeadlessTest {
 protected:
  // Calls the list as a window does: starting key in the buffer, request, response.
  rt::BYTE call(Script s, rt::BYTE request, const std::string& start = {}) {
    install(std::move(s));
    buffer.TIPO_NOM = start;
    rt::GLOBALREQUEST = request;
    PayrollList list{source, buffer};
    list();
    calls = list.selected_calls;
    return rt::GLOBALRESPONSE.get();
  }
  rt::MemoryRowSource source = payrolls();
  NomBuffer buffer;
  int calls = 0;
};

TEST_F(BrowseTest, SelectsTheLocatedRowAndHandsItsKeyBack) {
  Script s;
  s.window("NOM:SLCNOM").type("?Locator", "0017").press("Seleccionar");
  EXPECT_EQ(call(s, rt::RequestSelect, "0010"), rt::RequestCompleted);
  EXPECT_EQ(buffer.TIPO_NOM.str(), "0018");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(rt::GLOBALREQUEST.get(), 0);  // the list clears the request it was called with
  auto v = headless->windows().at(0).last;
  EXPECT_EQ(v.find("?List")->rows.at(0).at(1), "Nomina 0018");
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(BrowseTest, OpensAtTheBuffersKeyAndLocatesBetweenAndPastTheKeys) {
  struct Case {
    const char* start;
    const char* typed;  // nullptr: select without locating
    const char* chosen;
  };
  const Case cases[] = {
      {"0010", nullptr, "0010"},  // the starting key itself
      {"0011", nullptr, "0012"},  // the next key after a missing one
      {"", nullptr, "0002"},      // an empty buffer starts at the first row
      {"9999", nullptr, "0060"},  // past the end: the last row
      {"", "0013", "0014"},       // between two keys: the next one
      {"", "001234", "0012"},     // cut to the locator's picture
      {"", "0001", "0002"},      {"", "9", "0060"},
      {"0030", "", "0002"},       // an empty locator goes to the first row
      {"0058", nullptr, "0058"},  // near the end the page is filled from before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + (c.typed ? c.typed : "-"));
    Script s;
    auto& scene = s.window("NOM:SLCNOM");
    if (c.typed) scene.type("?Locator", c.typed);
    scene.press("?Select");
    EXPECT_EQ(call(s, rt::RequestSelect, c.start), rt::RequestCompleted);
    EXPECT_EQ(buffer.TIPO_NOM.str(), c.chosen);
  }
  // a page near the end still shows a full page, with the starting row highlighted
  const rt::ui::WindowView last = headless->windows().back().last;
  const rt::ui::ControlView* list = last.find("?List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rows.size(), 5u);
  EXPECT_EQ(list->rows[list->selected - 1][0], "0058");
}

TEST_F(BrowseTest, TheToolbarKeysMoveTheHighlight) {
  struct Case {
    std::vector<const char*> keys;
    const char* chosen;
  };
  const Case cases[] = {
      {{"Down", "Down", "Down", "Down", "Down"}, "0012"},  // past the page: the page scrolls
      {{"Down", "Down", "Down", "Down", "Down", "PageDown"}, "0022"},
      {{"End", "Up"}, "0058"},
      {{"End", "Down"}, "0060"},
      {{"End", "Home", "PageUp", "Up"}, "0002"},
      {{"PageDown", "PageUp"}, "0002"},
      {{"PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown"}, "0060"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (auto* k : c.keys) trace += std::string(k) + " ";
    SCOPED_TRACE(trace);
    Script s;
    auto& scene = s.window("NOM:SLCNOM");
    for (auto* k : c.keys) scene.key(k);
    scene.press("?Select");
    call(s, rt::RequestSelect);
    EXPECT_EQ(buffer.TIPO_NOM.str(), c.chosen);
  }
}

TEST_F(BrowseTest, ARowChosenInTheListOrTakenThereIsSelected) {
  Script s;
  s.window("NOM:SLCNOM").choose("?List", "0006").press("?Select");
  call(s, rt::RequestSelect);
  EXPECT_EQ(buffer.TIPO_NOM.str(), "0006");
  Script s2;
  s2.window("NOM:SLCNOM").choose_row("?List", 3).press("?List");  // taking a row in the list selects it
  EXPECT_EQ(call(s2, rt::RequestSelect), rt::RequestCompleted);
  EXPECT_EQ(buffer.TIPO_NOM.str(), "0006");
  EXPECT_TRUE(headless->errors().empty());
}

TEST_F(BrowseTest, ViewOnlyOffersNoSelection) {
  Script s;
  s.window("NOM:SLCNOM").type("?Locator", "0020").press("?Select").press("?List").press("?Cancel");
  EXPECT_EQ(call(s, rt::RequestViewOnly, "0010"), rt::RequestCancelled);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(buffer.TIPO_NOM.str(), "0010");
  auto v = headless->windows().at(0).last;
  EXPECT_TRUE(v.find("?Select")->hidden);
  EXPECT_EQ(v.find("?List")->rows.at(0).at(0), "0020");  // looking around still works
  ASSERT_EQ(headless->errors().size(), 1u);              // the hidden select button
  // a list called from a menu (request 0) selects nothing either
  Script s2;
  s2.window("NOM:SLCNOM").press("?List");
  EXPECT_EQ(call(s2, rt::RequestNone), rt::RequestCancelled);
  EXPECT_EQ(calls, 0);
}

TEST_F(BrowseTest, AnEmptySourceShowsNothingAndSelectsNothing) {
  rt::MemoryRowSource empty;
  Script s;
  s.window("NOM:SLCNOM").type("?Locator", "0001").key("Down").press("?Select").press("?Cancel");
  install(s);
  rt::GLOBALREQUEST = rt::RequestSelect;
  PayrollList list{empty, buffer};
  list();
  EXPECT_EQ(rt::GLOBALRESPONSE.get(), rt::RequestCancelled);
  EXPECT_EQ(list.selected_calls, 0);
}

TEST(MemoryRowSource, ReadsCompoundKeysAndPrefixesInKeyOrder) {
  rt::MemoryRowSource s({{{"0002", "A"}, {}}, {{"0001", "B"}, {}}, {{"0001", "A"}, {}}, {{"0003", "A"}, {}}});
  auto keys = [](const std::vector<rt::BrowseRow>& rows) {
    std::vector<Keys> out;
    for (auto& r : rows) out.push_back(r.key);
    return out;
  };
  using V = std::vector<Keys>;
  EXPECT_EQ(keys(s.read_from({}, 2)), (V{{"0001", "A"}, {"0001", "B"}}));
  EXPECT_EQ(keys(s.read_from({"0001", "B"}, 9)), (V{{"0001", "B"}, {"0002", "A"}, {"0003", "A"}}));
  EXPECT_EQ(keys(s.read_from({"0002"}, 1)), (V{{"0002", "A"}}));
  EXPECT_EQ(keys(s.read_after({"0001"}, 9)), (V{{"0002", "A"}, {"0003", "A"}}));
  EXPECT_EQ(keys(s.read_after({"0001", "A"}, 1)), (V{{"0001", "B"}}));
  EXPECT_EQ(keys(s.read_before({"0002"}, 9)), (V{{"0001", "A"}, {"0001", "B"}}));
  EXPECT_EQ(keys(s.read_before({"0002"}, 1)), (V{{"0001", "B"}}));
  EXPECT_EQ(keys(s.read_before({}, 1)), (V{{"0003", "A"}}));
  EXPECT_TRUE(s.read_after({"0003"}, 9).empty());
  EXPECT_TRUE(s.read_before({"0001"}, 9).empty());
  EXPECT_EQ(rt::compare_key({"0001 "}, {"0001"}), 0);  // trailing blanks do not count
  EXPECT_LT(rt::compare_key({"0012"}, {"00125"}), 0);  // texts compare byte by byte
  EXPECT_GT(rt::compare_key({"0013"}, {"00125"}), 0);
}

}  // namespace
