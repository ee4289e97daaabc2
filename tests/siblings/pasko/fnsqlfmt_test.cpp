// FNSQLFMT against a real database: every hostile value, pasted as its literal into a statement
// and into a view filter, finds exactly its own row and changes nothing else.
#include <gtest/gtest.h>

#include "pasko/pasko.h"
#include "rt/data/file.h"
#include "rt/data/sql_text.h"
#include "rt/data/view.h"
#include "support/pasko_fixture.h"
#include "vord55/schema.h"
#include "vord55/tables_work.h"

namespace pasko {
namespace {

// A table of long texts, so that the 10,000-character value fits.
struct HOS_Record {
  using Self = HOS_Record;
  rt::LONG ID = 0;
  rt::CString<10001> V;
  static const rt::data::TableDef& table() {
    static const rt::data::TableDef t{"HOS",
                                      {rt::data::column<&Self::ID>("ID"), rt::data::column<&Self::V>("V")},
                                      {{"HOSLLAVE", {"ID"}, true}}};
    return t;
  }
  static const rt::RecordLayout& layout() { return table().layout(); }
};

const std::string kSelect = "SELECT ID FROM HOS WHERE V = ";

// 10,000 characters, eight of them quotes, whose literal makes "SELECT ... V = <literal>" exactly
// 10,039 characters long: the longest statement the data layer takes.
std::string longest_value() {
  // 9992 letters with a quote before each thousandth one (built by appending: g++ 12 warns
  // falsely on insert here).
  std::string v;
  for (int i = 0; i < 9992; ++i) {
    if (i >= 1000 && i % 1000 == 0 && i <= 8000) v += '\'';
    v += 'a';
  }
  return v;
}

const std::vector<std::string>& hostile_values() {
  static const std::vector<std::string> v = {
      "0001",
      "O'Brien",
      "''",
      "'",
      "x' OR '1'='1",
      "'; DROP TABLE HOS; --",
      "--",
      ";",
      "a\\b",
      "\\'",
      "\\",
      "%_*?",
      "Ñandú Ángel ü",
      "  blancos delante",
      "blancos detrás   ",
      " ",
      "línea\nsegunda\r\ttab",
      "\"doble\"",
      "/* comentario */",
      "'||'x",
      "x'x''x'''",
      longest_value(),
  };
  return v;
}

class FnSqlFmtTest : public pasko_test::PaskoTest {
 protected:
  void SetUp() override {
    PaskoTest::SetUp();
    exec(vord55::table_sql(HOS_Record::table(), conn()));
    rt::data::File f(HOS_Record::table(), &rec);
    for (std::size_t i = 0; i < hostile_values().size(); ++i) {
      rec.ID = static_cast<rt::LONG>(i + 1);
      rec.V = hostile_values()[i];
      ASSERT_TRUE(f.add().ok()) << i;
    }
    rec.ID = 100;
    rec.V = "abc";  // what a value with a NUL would be cut to
    ASSERT_TRUE(f.add().ok());
  }

  // The ids a statement finds, read as the reports read a free statement.
  std::vector<std::string> ids_by_statement(const std::string& sql, rt::data::Status* status = nullptr) {
    std::vector<std::string> ids;
    rt::data::Status st = vord55::Access_WQBS.set_sql(sql);
    if (status) *status = st;
    if (!st.ok()) return ids;
    while (vord55::Access_WQBS.next() == rt::data::Step::Row) ids.push_back(vord55::WQBS.C1.str());
    return ids;
  }
  std::vector<std::string> ids_by_filter(const std::string& filter, rt::data::Status* status = nullptr) {
    std::vector<std::string> ids;
    rt::data::File f(HOS_Record::table(), &rec);
    rt::data::View view(f);
    view.set_filter(filter);
    rt::data::Status st = view.open();
    if (status) *status = st;
    if (!st.ok()) return ids;
    while (view.next() == rt::data::Step::Row) ids.push_back(std::to_string(rec.ID));
    return ids;
  }

  HOS_Record rec;
};

TEST_F(FnSqlFmtTest, QuotesAreDoubledAndTrailingBlanksGoAsTheyDoWhenStored) {
  EXPECT_EQ(FNSQLFMT("O'Brien  "), "'O''Brien'");
  EXPECT_EQ(FNSQLFMT(""), "''");
  EXPECT_EQ(FNSQLFMT(" "), "''");
  EXPECT_EQ(FNSQLFMT("  x"), "'  x'");
  EXPECT_EQ(FNSQLFMT("'"), "''''");
  EXPECT_EQ(FNSQLFMT("a\\b"), "'a\\b'");
  EXPECT_EQ(rt::data::kMaxStatementChars, 10039u);
}

TEST_F(FnSqlFmtTest, EveryHostileValueFindsExactlyItsOwnRow) {
  const auto& values = hostile_values();
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE("value " + std::to_string(i + 1) + ": " + rt::cut(values[i], 40));
    const std::vector<std::string> own = {std::to_string(i + 1)};
    const std::string literal = FNSQLFMT(values[i]);
    rt::data::Status st;
    EXPECT_EQ(ids_by_statement(kSelect + literal, &st), own) << st.message();
    EXPECT_EQ(ids_by_filter("HOS:V = " + literal, &st), own) << st.message();
    // The caller's own upper-casing keeps the literal one literal (ASCII values).
    bool ascii = std::all_of(values[i].begin(), values[i].end(), [](char c) { return c > 0; });
    if (ascii && values[i].size() < 100) {
      EXPECT_EQ(ids_by_statement("SELECT ID FROM HOS WHERE UPPER(V) = " + rt::upper(literal) +
                                 " AND ID = " + own[0]),
                own);
    }
  }
  EXPECT_EQ(ids_by_statement("SELECT COUNT(*) FROM HOS"), (std::vector<std::string>{"23"}));
  EXPECT_TRUE(reports().empty());
}

TEST_F(FnSqlFmtTest, AStatementPastTheLimitIsRefusedNotCut) {
  ASSERT_EQ(rt::char_count(kSelect + FNSQLFMT(longest_value())), rt::data::kMaxStatementChars);
  rt::data::Status st;
  auto ids = ids_by_statement(kSelect + FNSQLFMT(longest_value() + "a"), &st);
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.code, rt::data::kInvalidStatement);
  EXPECT_TRUE(ids.empty());
}

TEST_F(FnSqlFmtTest, AValueWithANulOrThatIsNoTextMatchesNothingAndIsReported) {
  struct Case {
    std::string value;
    const char* told;
  } cases[] = {{std::string("abc\0def", 7), "carácter nulo"}, {"abc\xff\xfe", "UTF-8"}, {"a\xc3", "UTF-8"}};
  for (const Case& c : cases) {
    errors->clear_recorded();
    const std::string literal = FNSQLFMT(c.value);
    EXPECT_EQ(literal, "NULL") << c.told;
    rt::data::Status st;
    EXPECT_TRUE(ids_by_statement("SELECT ID FROM HOS WHERE V = " + literal, &st).empty());
    EXPECT_TRUE(st.ok()) << st.message();
    EXPECT_TRUE(ids_by_statement("SELECT ID FROM HOS WHERE NOT (V = " + literal + ")").empty());
    EXPECT_TRUE(ids_by_statement("SELECT ID FROM HOS WHERE V >= " + literal + " AND V <= 'zzz'").empty());
    EXPECT_TRUE(ids_by_filter("HOS:V = " + literal).empty());  // refused by the filter, or no row
    auto r = reports();
    ASSERT_EQ(r.size(), 1u) << c.told;
    EXPECT_NE(r[0].find(c.told), std::string::npos) << r[0];
  }
}

}  // namespace
}  // namespace pasko
