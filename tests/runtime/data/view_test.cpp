#include "rt/data/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rt/data/connection.h"
#include "rt/data/sql_text.h"
#include "rt/global.h"
#include "support/test_db.h"

namespace {

using namespace rt::data;
using testdb::PAG_Record;
using testdb::PER_Record;

rt::Global<rt::CString<21>> T_DESDE{"TST:DESDE"};
rt::Global<rt::CString<21>> T_HASTA{"TST:HASTA"};
rt::Global<rt::REAL> T_TOPE{"TST:TOPE"};
rt::Global<rt::CString<3>> T_MES{"TST:MES"};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { testdb::make(testdb::temp_dir() + "/t.db"); }
  // The codes of the primary rows the view gives, in order.
  std::vector<std::string> walk(View& v) {
    std::vector<std::string> out;
    Status st = v.open();
    EXPECT_TRUE(st.ok()) << st.message();
    while (v.next() == Step::Row) out.push_back(per.CODIGO.str());
    EXPECT_EQ(v.status().code, kEndOfFile);
    return out;
  }
  PER_Record per;
  PAG_Record pag;
  File fper{PER_Record::table(), &per};
  File fpag{PAG_Record::table(), &pag};
};

using Codes = std::vector<std::string>;

TEST_F(ViewTest, FiltersTranslateAndSelectTheRightRows) {
  T_DESDE = "P02";
  T_HASTA = "P03";
  T_TOPE = 1800;
  T_MES = "5";
  struct Case {
    const char* filter;
    Codes rows;
  } cases[] = {
      {" ", {"P01", "P02", "P03", "P04"}},
      {"PER:CODIGO >= 'P02' AND PER:CODIGO <= 'P03'", {"P02", "P03"}},
      {"per:codigo >= tst:desde and PER:Codigo <= Tst:Hasta", {"P02", "P03"}},
      {"UPPER(PER:NOMBRE) = 'NÚÑEZ EVA'", {"P03"}},
      {"PER:GRUPO & PER:CODIGO = 'AP01'", {"P01"}},
      {"PER:SALARIO >= tst:tope", {"P02", "P03"}},
      {"PER:SALARIO > 1000 AND NOT (PER:GRUPO = 'A')", {"P02"}},
      {"PER:GRUPO = 'A' OR PER:GRUPO = 'C'", {"P01", "P03", "P04"}},
      {"PER:GRUPO <> 'A'", {"P02", "P04"}},
      {"PER:GRUPO ~= 'B'", {"P01", "P03", "P04"}},
      {"PER:NOMBRE = 'O''Brien Juan'", {"P04"}},
      {"PER:CLAVE = ''", {"P03"}},
      {"PER:CLAVE > ''", {"P01", "P02", "P04"}},
      {"FORMAT(PER:EDAD, @N03) = '031'", {"P01"}},
      {"FORMAT(PER:EDAD, @N0003) = '031'", {"P01"}},
      {"FORMAT(Tst:Mes, @N02) & PER:GRUPO = '05A'", {"P01", "P03"}},  // a bound name zero-filled too
      {"CLIP(PER:GRUPO) & '-' = 'B-'", {"P02"}},
      {"PER:NOM = 'Gómez Luis'", {"P02"}},  // an alias of NOMBRE
      {"PER:EDAD = '45'", {"P02"}},         // text against a number compares as numbers
      {"PER:F_ALTA >= '2020-01-01'", {"P01", "P04"}},
      {"PER:F_ALTA >= 88888888888", {}},  // a number no day number holds is no date
  };
  for (const Case& c : cases) {
    View v(fper);
    v.set_filter(c.filter);
    v.set_order("PER:CODIGO");
    EXPECT_EQ(walk(v), c.rows) << c.filter << "\n" << v.statement();
  }
}

TEST_F(ViewTest, RefusedFiltersNameTheirText) {
  const char* bad[] = {
      "PER:NADA = 'x'",              // unknown field of a view table
      "GLO:NO_EXISTE = 'x'",         // unknown bound name
      "SUBSTR(PER:NOMBRE,1) = 'x'",  // unknown function
      "PER:CODIGO = 'abc",           // literal not closed
      "PER:CODIGO == 'x'",           // not a filter
      "PER:CODIGO = 'x' ; DROP TABLE PER",
      "PER:CODIGO = \"x\"",
      "FORMAT(PER:EDAD, @s20) = 'x'",
      "FORMAT(PER:EDAD, @N0222222222222222222222) = 'x'",  // a width past any int
      "PER:CODIGO = 'x' AND",
      "(PER:CODIGO = 'x'",
  };
  for (const char* f : bad) {
    View v(fper);
    v.set_filter(f);
    Status st = v.open();
    EXPECT_EQ(st.code, kInvalidFilter) << f;
    EXPECT_EQ(st.text, "Filtro no válido");
    EXPECT_NE(st.driver_text.find(f), std::string::npos) << st.driver_text;
    EXPECT_EQ(v.next(), Step::Error);
  }
  View v(fper);
  v.set_filter(std::string("PER:CODIGO = 'a\0b'", 19));
  EXPECT_EQ(v.open().code, kInvalidFilter);
  EXPECT_EQ(fper.records(), 4);
}

TEST_F(ViewTest, LongChainsRunAndDeepNestingIsRefused) {
  // A selection of many ranges is a long chain of AND; the database parses it flat.
  std::string ands = "PER:CODIGO >= 'P02'", ors = "PER:CODIGO = 'P01'", joined = "PER:CODIGO";
  for (int i = 0; i < 150; ++i) {
    ands += " AND PER:CODIGO <= 'P03'";
    ors += " OR PER:CODIGO = 'P04'";
  }
  for (int i = 0; i < 60; ++i) joined += " & ''";
  auto nested = [](int n) { return std::string(n, '(') + "NOT PER:CODIGO <> 'P01'" + std::string(n, ')'); };
  struct Case {
    std::string filter;
    Codes rows;
  } cases[] = {{ands, {"P02", "P03"}}, {ors, {"P01", "P04"}}, {joined + " = 'P03'", {"P03"}}, {nested(20), {"P01"}}};
  for (const Case& c : cases) {
    View v(fper);
    v.set_filter(c.filter);
    v.set_order("PER:CODIGO");
    EXPECT_EQ(walk(v), c.rows) << c.filter.substr(0, 60);
  }
  for (const std::string& deep : {nested(30), nested(4000), "UPPER(" + nested(24) + ")"}) {
    View v(fper);
    v.set_filter(deep);
    Status st = v.open();
    EXPECT_EQ(st.code, kInvalidFilter) << deep.substr(0, 60);
    EXPECT_NE(st.driver_text.find("anida más de 24 niveles"), std::string::npos) << st.driver_text.substr(0, 80);
  }
}

TEST_F(ViewTest, HostileBoundValuesStayValues) {
  rt::Bindings b;
  rt::CString<41> value;
  b.bind_value("loc:valor", value);
  for (const char* v : {"' OR '1'='1", "P01'; DROP TABLE PER; --", "P01\\", "x') OR ('a'='a"}) {
    value = v;
    View view(fper);
    view.set_bindings(&b);
    view.set_filter("PER:CODIGO = loc:valor");
    EXPECT_TRUE(walk(view).empty()) << v;
  }
  // The same values pasted as literals in the quoting of sql_literal.
  for (const char* v : {"' OR '1'='1", "O'Brien Juan'; --", "x\\' OR 1=1 --", "/* */", "a;b"}) {
    View lit(fper);
    lit.set_filter("PER:NOMBRE = " + *sql_literal(v) + " OR PER:CODIGO = " + *sql_literal(v));
    EXPECT_TRUE(walk(lit).empty()) << v;
  }
  View quoted(fper);
  quoted.set_filter("PER:NOMBRE = " + *sql_literal("O'Brien Juan"));
  EXPECT_EQ(walk(quoted), Codes{"P04"});
  value = "P04";
  View view(fper);
  view.set_bindings(&b);
  view.set_filter("PER:CODIGO = LOC:VALOR");
  EXPECT_EQ(walk(view), Codes{"P04"});
}

TEST_F(ViewTest, OrdersKeysRangesAndJoins) {
  {
    View v(fper);
    v.set_order("PER:GRUPO,-PER:CODIGO");
    EXPECT_EQ(walk(v), (Codes{"P03", "P01", "P02", "P04"}));
  }
  {
    View v(fper);
    v.set_sort_key(&PER_Record::table().key_ref("PERLLAVE2"));
    EXPECT_EQ(walk(v), (Codes{"P03", "P01", "P02", "P04"}));  // GRUPO, NOMBRE byte-wise: "N" < "P"
  }
  {
    View v(fper);
    ASSERT_TRUE(v.add_range("PER:CODIGO", "P02", "P03").ok());
    v.set_order("PER:CODIGO");
    EXPECT_EQ(walk(v), (Codes{"P02", "P03"}));
    EXPECT_EQ(v.add_range("PER:NADA", "a", "b").code, kInvalidFilter);
  }
  {
    View v(fper);
    v.set_order("PER:CODIGO DESC");
    EXPECT_EQ(v.open().code, kInvalidFilter);
  }
  {
    // PAG joined to PER on PER's key: every payment with its person; a payment of nobody is kept.
    Status st;
    auto c = open_connection(current_settings(), st);
    ASSERT_TRUE(c->exec("INSERT INTO PAG VALUES ('P77','2024','01',5)").ok());
    View v(fpag);
    ASSERT_TRUE(v.join(fper, PER_Record::table().key_ref("PERLLAVE")).ok());
    v.set_sort_key(&PAG_Record::table().key_ref("PAGLLAVE"));
    v.set_filter("PAG:ANO = '2024' AND (PER:GRUPO = 'A' OR PAG:CODIGO = 'P77')");
    ASSERT_TRUE(v.open().ok()) << v.status().message();
    std::vector<std::string> got;
    while (v.next() == Step::Row) got.push_back(pag.CODIGO.str() + pag.MES.str() + ":" + per.NOMBRE.str());
    EXPECT_EQ(got,
              (std::vector<std::string>{"P0101:Pérez Ana", "P0102:Pérez Ana", "P0301:Núñez Eva", "P7701:"}));
    // Asked for matched rows only, the payment of nobody is left out.
    View matched(fpag);
    ASSERT_TRUE(
        matched.join(fper, PER_Record::table().key_ref("PERLLAVE"), {}, View::Unmatched::Dropped).ok());
    matched.set_sort_key(&PAG_Record::table().key_ref("PAGLLAVE"));
    matched.set_filter("PAG:ANO = '2024' AND (PER:GRUPO = 'A' OR PAG:CODIGO = 'P77')");
    ASSERT_TRUE(matched.open().ok()) << matched.status().message();
    got.clear();
    while (matched.next() == Step::Row)
      got.push_back(pag.CODIGO.str() + pag.MES.str() + ":" + per.NOMBRE.str());
    EXPECT_EQ(got, (std::vector<std::string>{"P0101:Pérez Ana", "P0102:Pérez Ana", "P0301:Núñez Eva"}));
  }
  {
    // PER joined to PAG on the leading field of PAG's key: one row per payment of a person; a
    // person without payments is kept or left out as asked.
    for (View::Unmatched u : {View::Unmatched::Kept, View::Unmatched::Dropped}) {
      View v(fper);
      ASSERT_TRUE(v.join(fpag, PAG_Record::table().key_ref("PAGLLAVE"), {}, u).ok());
      v.set_order("PER:CODIGO,PAG:ANO,PAG:MES");
      ASSERT_TRUE(v.open().ok()) << v.status().message();
      std::vector<std::string> got;
      while (v.next() == Step::Row) got.push_back(per.CODIGO.str() + ":" + pag.ANO.str() + pag.MES.str());
      std::vector<std::string> want{"P01:202401", "P01:202402", "P02:202401", "P03:202312", "P03:202401"};
      if (u == View::Unmatched::Kept) want.push_back("P04:");
      EXPECT_EQ(got, want);
    }
  }
}

// The row after the current one (or several, in their order) is seen in the buffers of the primary
// and the joined file while the current one stays for the caller (what it changed in them
// included); the walk then gives the same rows, and its end, as without.
TEST_F(ViewTest, LookingAheadShowsTheNextRowsAndLeavesTheWalkAsItWas) {
  auto make = [&](View& v) {
    ASSERT_TRUE(v.join(fper, PER_Record::table().key_ref("PERLLAVE")).ok());
    v.set_order("PAG:CODIGO,PAG:ANO,PAG:MES");
    v.set_filter("PAG:VALOR > 55");
  };
  auto row = [&] {
    return pag.CODIGO.str() + pag.ANO.str() + pag.MES.str() + ":" + per.NOMBRE.str() + ":" +
           std::to_string(per.SALARIO);
  };
  std::vector<std::string> plain;
  {
    View v(fpag);
    make(v);
    ASSERT_TRUE(v.open().ok()) << v.status().message();
    while (v.next() == Step::Row) plain.push_back(row());
    ASSERT_EQ(plain.size(), 4u);  // P01 twice, P02, P03 (2024)
  }
  View v(fpag);
  make(v);
  EXPECT_FALSE(v.look_ahead([] {}));  // not open
  ASSERT_TRUE(v.open().ok());
  std::vector<std::string> got, seen;
  for (std::size_t i = 0;; ++i) {
    // Before the first row, and twice at some rows: each look sees the same next row.
    const int looks = i % 2 ? 2 : 1;
    for (int n = 0; n < looks; ++n) {
      per.SALARIO = -1;  // the caller's own change to a joined buffer
      const std::string before = row();
      EXPECT_EQ(v.look_ahead([&] { seen.push_back(row()); }), i < plain.size()) << i;
      EXPECT_EQ(row(), before);
    }
    if (v.next() != Step::Row) break;
    got.push_back(row());
    EXPECT_EQ(got.back(), seen.back());
  }
  EXPECT_EQ(v.status().code, kEndOfFile);
  EXPECT_EQ(got, plain);
  EXPECT_EQ(seen.size(), plain.size() + plain.size() / 2);
  EXPECT_FALSE(v.look_ahead([] { ADD_FAILURE() << "no row after the end"; }));
  EXPECT_EQ(v.next(), Step::End);

  // Several rows ahead, in their order, fewer near the end; looks of several lengths in turn.
  for (std::size_t window : {2u, 3u, 6u}) {
    SCOPED_TRACE(window);
    View w(fpag);
    make(w);
    EXPECT_EQ(w.look_ahead(window, [] {}), 0u);  // not open
    ASSERT_TRUE(w.open().ok());
    std::vector<std::string> walked;
    for (std::size_t i = 0;; ++i) {
      for (std::size_t rows : {window, std::size_t{1}, window - 1}) {
        per.SALARIO = -1;  // the caller's own change to a joined buffer
        const std::string before = row();
        std::vector<std::string> shown;
        EXPECT_EQ(w.look_ahead(rows, [&] { shown.push_back(row()); }), testdb::slice(plain, i, rows).size())
            << i;
        EXPECT_EQ(shown, testdb::slice(plain, i, rows)) << i;
        EXPECT_EQ(row(), before);
      }
      if (w.next() != Step::Row) break;
      walked.push_back(row());
    }
    EXPECT_EQ(w.status().code, kEndOfFile);
    EXPECT_EQ(walked, plain);
    EXPECT_EQ(w.next(), Step::End);
  }
}

}  // namespace
