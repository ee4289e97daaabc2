/*
 * Exercises File, which ties a table definition to a record buffer, against a small database made
 * anew for each fixture test. The caller puts key values into the buffer, then fetches one row by
 * key, or starts a walk with set(), set_first() or set_sql() and calls next() until it stops
 * answering Row. Rows land in the buffer field by field, by column position. Results come back as
 * a Status or Step, with the last error kept in the File. The later tests look ahead in a walk and
 * check that buffer and walk stay as they were.
 */
#include "rt/data/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "rt/data/connection.h"
#include "rt/date.h"
#include "support/test_db.h"

namespace {

using namespace rt::data;
using testdb::PAG_Record;
using testdb::PER_Record;

// The records are declared before the Files that keep pointers to them, so they are built first
// and destroyed last. The Files are built before SetUp makes the database.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testdb::temp_dir();
    testdb::make(dir_ + "/t.db");
  }
  std::string dir_;
  PER_Record per;
  PAG_Record pag;
  File fper{PER_Record::table(), &per};
  File fpag{PAG_Record::table(), &pag};
  // A key is found with or without the table's prefix; both forms are used here.
  const KeyDef& per_key = PER_Record::table().key_ref("PER:PERLLAVE");
  const KeyDef& per_key2 = PER_Record::table().key_ref("PERLLAVE2");
  const KeyDef& pag_key = PAG_Record::table().key_ref("PAGLLAVE");
};

// fetch() takes the key from the buffer it then fills, so CODIGO is set before each call.
TEST_F(FileTest, FetchFillsEveryTypeAndAMissLeavesTheBuffer) {
  per.CODIGO = "P01";
  ASSERT_TRUE(fper.fetch(per_key).ok()) << fper.status().message();
  EXPECT_EQ(per.NOMBRE.str(), "Pérez Ana");
  EXPECT_DOUBLE_EQ(per.SALARIO, 1500.5);
  EXPECT_EQ(per.F_ALTA, rt::date_from_ymd(2020, 2, 29));
  EXPECT_EQ(per.EDAD, 31);
  EXPECT_EQ(per.CLAVE.str(), "k1    ");  // STRING stays padded in the buffer

  per.CODIGO = "P99";
  Status st = fper.fetch(per_key);
  EXPECT_EQ(st.code, kRecordNotFound);
  EXPECT_EQ(fper.error_text(), "Registro no encontrado");
  EXPECT_EQ(per.NOMBRE.str(), "Pérez Ana");  // unchanged on a miss

  per.CODIGO = "P03";
  ASSERT_TRUE(fper.fetch(per_key).ok());
  EXPECT_EQ(per.F_ALTA, 0);  // NULL date is no date
}

// PERLLAVE2 is made of GRUPO and NOMBRE. A blank NOMBRE is compared as a blank value, not skipped,
// so GRUPO alone finds nothing.
TEST_F(FileTest, PartialKeyFetchUsesWhatTheOtherFieldsHold) {
  fper.clear();
  per.GRUPO = "A";
  EXPECT_EQ(fper.fetch(per_key2).code, kRecordNotFound);  // NOMBRE blank: no such row
  per.NOMBRE = "Núñez Eva";
  ASSERT_TRUE(fper.fetch(per_key2).ok());
  EXPECT_EQ(per.CODIGO.str(), "P03");
}

// The walk starts at the first row not below P01/2024/02 and goes on over the end of P01. Of the
// five rows just P01/2024/01 lies before it, which leaves four.
TEST_F(FileTest, SetAndNextWalkInKeyOrderFromAPartialKey) {
  fpag.clear_low();
  pag.CODIGO = "P01";
  pag.ANO = "2024";
  pag.MES = "02";
  ASSERT_TRUE(fpag.set(pag_key).ok());
  std::vector<std::string> got;
  while (fpag.next() == Step::Row) got.push_back(pag.CODIGO.str() + pag.ANO.str() + pag.MES.str());
  EXPECT_EQ(got, (std::vector<std::string>{"P01202402", "P02202401", "P03202312", "P03202401"}));
  EXPECT_EQ(fpag.error_code(), kEndOfFile);
  EXPECT_EQ(fpag.next(), Step::End);   // stays at the end
  EXPECT_EQ(pag.CODIGO.str(), "P03");  // the end leaves the last row

  // Ignores what the buffer holds and starts at the first row, so all five come.
  ASSERT_TRUE(fpag.set_first(pag_key).ok());
  int n = 0;
  while (fpag.next() == Step::Row) ++n;
  EXPECT_EQ(n, 5);
  EXPECT_EQ(fpag.records(), 5);
}

// After clear_high() the key fields sort after any stored value, so set() works but the walk is
// past the last row: an end, not an error.
TEST_F(FileTest, ClearHighSortsAfterEveryValue) {
  fpag.clear_high();
  EXPECT_GT(pag.CODIGO.str(), std::string("\xEF\xBF\xBD"));
  ASSERT_TRUE(fpag.set(pag_key).ok());
  EXPECT_EQ(fpag.next(), Step::End);
}

TEST_F(FileTest, StatementRowsFillTheBufferByPosition) {
  // PAG's columns first, PER's after: PAG gets its own, the rest is ignored.
  ASSERT_TRUE(fpag.set_sql("SELECT * FROM PAG, PER  WHERE  PAG.CODIGO = PER.CODIGO AND PER.GRUPO = 'A' "
                           "ORDER BY PAG.CODIGO,PAG.ANO,PAG.MES")
                  .ok())
      << fpag.status().message();
  std::vector<std::string> got;
  while (fpag.next() == Step::Row)
    got.push_back(pag.CODIGO.str() + "/" + pag.MES.str() + "/" + std::to_string(int(pag.VALOR)));
  EXPECT_EQ(got, (std::vector<std::string>{"P01/01/100", "P01/02/110", "P03/12/50", "P03/01/60"}));

  // Fewer columns than fields: the others are cleared; numbers into text take their plain form.
  pag.VALOR = 7;
  // Three columns for four fields: they go into CODIGO, ANO and MES whatever their names, and
  // VALOR falls from 7 to 0 instead of keeping the old value.
  ASSERT_TRUE(fpag.set_sql("SELECT CODIGO, 2024, 3.5 FROM PER WHERE CODIGO = 'P02'").ok());
  ASSERT_EQ(fpag.next(), Step::Row);
  EXPECT_EQ(pag.ANO.str(), "2024");
  EXPECT_EQ(pag.MES.str(), "3.");  // CSTRING(3) cuts "3.5"
  EXPECT_EQ(pag.VALOR, 0);
}

// A field must not keep anything from the row before. The NULL in the third row empties NOMBRE
// after "Núñez Eva" twice, and 'ñandú' followed by 'ñand' gives the same GRUPO both times.
TEST_F(FileTest, EachRowSetsEveryFieldAsItsOwnValueCutToTheField) {
  // Rows one after another: a value repeated, a trailing blank, a NULL, texts longer than the
  // field in bytes or in characters.
  ASSERT_TRUE(fper.set_sql("SELECT * FROM (VALUES "
                           "('P01', 'Núñez Eva', 'ñandú', 1.5, '2024-03-01', 30, 'abcdef'), "
                           "('P01', 'Núñez Eva', 'ñand', 1.5, '2024-03-01', 30, 'abcdef'), "
                           "('P01', NULL, 'ab', 2, NULL, 31, 'ab'), "
                           "('P01', 'x', 'ab ', 2, NULL, 31, 'ab    x'), "
                           "('P0123456789', 'x', 'ñandú Ñ', 2, NULL, 31, 'ññññññññ')) AS r")
                  .ok())
      << fper.status().message();
  // dated tells whether F_ALTA must be 2024-03-01 or, for a NULL, 0.
  struct Row {
    const char *codigo, *nombre, *grupo, *clave;
    double salario;
    bool dated;
  } want[] = {
      {"P01", "Núñez Eva", "ñand", "abcdef", 1.5, true}, {"P01", "Núñez Eva", "ñand", "abcdef", 1.5, true},
      {"P01", "", "ab", "ab    ", 2, false},            {"P01", "x", "ab ", "ab    ", 2, false},
      {"P0123456", "x", "ñand", "ññññññ", 2, false},
  };
  for (const Row& w : want) {
    ASSERT_EQ(fper.next(), Step::Row) << w.grupo;
    EXPECT_EQ(per.CODIGO.str(), w.codigo);
    EXPECT_EQ(per.NOMBRE.str(), w.nombre);
    EXPECT_EQ(per.GRUPO.str(), w.grupo);
    // CLAVE is cut by characters: eight ñ become six, which are twelve bytes. 'ab    x' loses its
    // x and equals the padded 'ab'.
    EXPECT_EQ(per.CLAVE.str(), w.clave);
    EXPECT_EQ(per.SALARIO, w.salario);
    EXPECT_EQ(per.F_ALTA, w.dated ? rt::date_from_iso("2024-03-01") : 0) << w.grupo;
  }
  EXPECT_EQ(fper.next(), Step::End);
}

// A refused statement leaves the File in error: next() answers Error, not End, so a loop that
// reads until the end can tell a bad statement from an empty result.
TEST_F(FileTest, RefusedStatementsGiveBothTextsAndReadNoRow) {
  struct Case {
    const char* sql;
    int code;
    const char* driver_has;
  } cases[] = {
      {"SELECT * FROM NADA", kFileNotFound, "no such table: NADA"},
      {"SELEC * FROM PAG", kFileSystemError, "syntax error"},
      {"SELECT * FROM PAG; DELETE FROM PAG", kInvalidStatement, "una sentencia"},
      {"SELECT * FROM otra..PAG", kInvalidStatement, "'otra'"},
  };
  for (const Case& c : cases) {
    Status st = fpag.set_sql(c.sql);
    EXPECT_EQ(st.code, c.code) << c.sql;
    EXPECT_FALSE(fpag.error_text().empty()) << c.sql;
    // Looks for a part of the driver's text, so the wording around it may differ.
    EXPECT_NE(fpag.driver_error_text().find(c.driver_has), std::string::npos) << fpag.driver_error_text();
    EXPECT_EQ(fpag.next(), Step::Error) << c.sql;
  }
  EXPECT_EQ(fpag.records(), 5);  // nothing was deleted
  // Well formed but 10065 characters long; it is refused for its length.
  std::string long_sql = "SELECT * FROM PAG WHERE CODIGO = '" + std::string(10030, 'x') + "'";
  EXPECT_EQ(fpag.set_sql(long_sql).code, kInvalidStatement);
}

TEST_F(FileTest, SeveralStatementsOpenAtOnceWithFetchesInside) {
  ASSERT_TRUE(fper.set_sql("SELECT * FROM PER ORDER BY CODIGO").ok());
  // The inner fetch needs a record of its own: filling per here would replace the row of the outer
  // walk, whose CODIGO is used again below.
  PER_Record other;
  File fother{PER_Record::table(), &other};
  std::vector<std::string> got;
  while (fper.next() == Step::Row) {
    ASSERT_TRUE(
        fpag.set_sql("SELECT * FROM PAG WHERE CODIGO = '" + per.CODIGO.str() + "' ORDER BY ANO, MES").ok());
    double sum = 0;
    while (fpag.next() == Step::Row) {
      other.CODIGO = pag.CODIGO.str();
      ASSERT_TRUE(fother.fetch(PER_Record::table().key_ref("PERLLAVE")).ok());
      sum += pag.VALOR;
    }
    got.push_back(per.CODIGO.str() + "=" + std::to_string(int(sum)));
  }
  // P04 has no PAG rows, so its inner walk ends at once and the sum stays 0.
  EXPECT_EQ(got, (std::vector<std::string>{"P01=210", "P02=200", "P03=110", "P04=0"}));
}

TEST_F(FileTest, AddWritesTheBufferInItsStoredForms) {
  fper.clear();
  per.CODIGO = "P09";
  per.NOMBRE = "Ibáñez";
  per.F_ALTA = rt::date_from_ymd(2024, 3, 1);
  per.CLAVE = "zz";
  ASSERT_TRUE(fper.add().ok()) << fper.status().message();
  // A PAG record serves as a plain viewer for PER's columns: the four results go by position into
  // CODIGO, ANO, MES and VALOR. The year 2024 is cut to "20" in MES, and the month 3 arrives as a
  // number in VALOR.
  PAG_Record row;
  File frow{PAG_Record::table(), &row};
  ASSERT_TRUE(
      frow.set_sql("SELECT F_ALTA, CLAVE, YEAR(F_ALTA), MONTH(F_ALTA) FROM PER WHERE CODIGO = 'P09'").ok());
  ASSERT_EQ(frow.next(), Step::Row);
  EXPECT_EQ(row.CODIGO.str(), "2024-03-");  // ISO date, cut to CSTRING(9)
  EXPECT_EQ(row.ANO.str(), "zz");           // STRING stored without its blanks
  EXPECT_EQ(row.MES.str(), "20");
  EXPECT_EQ(row.VALOR, 3);
}

TEST_F(FileTest, MissingUnreadableAndBadDatabasesAreClearErrors) {
  // configure() accepts a file that does not exist; the error comes with the first use.
  ASSERT_TRUE(configure(Kind::SQLite, dir_ + "/none.db").ok());
  per.CODIGO = "P01";
  Status st = fper.fetch(per_key);
  EXPECT_EQ(st.code, kFileNotFound);
  EXPECT_NE(st.driver_text.find("none.db"), std::string::npos);
  // SQLite by default creates a missing file when it opens one, which would turn a wrong path into
  // an empty database.
  EXPECT_FALSE(std::ifstream(dir_ + "/none.db").good());  // nothing was made

  // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are on disk
  // before the file is opened.
  std::ofstream(dir_ + "/junk.db") << std::string(4096, 'j');
  ASSERT_TRUE(configure(Kind::SQLite, dir_ + "/junk.db").ok());
  st = fper.set_sql("SELECT * FROM PER");
  EXPECT_EQ(st.code, kFileSystemError);
  EXPECT_NE(st.driver_text.find("not a database"), std::string::npos) << st.driver_text;
  // -1 means the count could not be had; 0 would look like an empty table.
  EXPECT_EQ(fper.records(), -1);

  // The same File works again once the settings are right, so an earlier failure does not stick to
  // it.
  ASSERT_TRUE(configure(Kind::SQLite, dir_ + "/t.db").ok());
  EXPECT_EQ(fper.records(), 4);
}

TEST_F(FileTest, CheckTableComparesTheColumns) {
  EXPECT_TRUE(fper.check_table().ok());
  Status st;
  // A connection of its own, to change the tables behind the File's back.
  auto c = open_connection(current_settings(), st);
  ASSERT_TRUE(c);
  // The same four names with MES and ANO swapped. Rows fill the buffer by position, so the order
  // of the columns counts and not just their names.
  ASSERT_TRUE(c->exec("DROP TABLE PAG; CREATE TABLE PAG (CODIGO TEXT, MES TEXT, ANO TEXT, VALOR REAL)").ok());
  st = fpag.check_table();
  EXPECT_EQ(st.code, kInvalidStructure);
  EXPECT_NE(st.driver_text.find("CODIGO MES ANO"), std::string::npos) << st.driver_text;
  ASSERT_TRUE(c->exec("DROP TABLE PAG").ok());
  EXPECT_EQ(fpag.check_table().code, kFileNotFound);
}

TEST(DataConfigure, AttachedNamesMustBePlainIdentifiers) {
  Settings before = current_settings();
  for (const char* bad : {"1db", "db;x", "main", "a b", ""})
    EXPECT_FALSE(configure(Kind::SQLite, "x.db", {{bad, "y.db"}}).ok()) << bad;
  // "main" is refused because SQLite uses that name for the primary database. A refused
  // configure() leaves the settings as they were.
  EXPECT_EQ(current_settings().target, before.target);
}

// Looking ahead in a statement's rows shows the next row in the buffer while the current one stays
// (the caller's changes to it included): before the first row, at each row, twice at a row, and
// at the end; the rows and the end are then those of a plain walk, and so is an error.
TEST_F(FileTest, LookingAheadShowsTheNextRowAndLeavesTheWalkAsItWas) {
  auto row = [&] { return per.CODIGO.str() + ":" + per.NOMBRE.str() + ":" + std::to_string(per.F_ALTA); };
  // Names the first five columns and leaves out EDAD, so reading a row would clear it. That makes
  // the -7 set below a sharp test of whether the buffer is really given back.
  const std::string sql = "SELECT CODIGO, NOMBRE, GRUPO, SALARIO, F_ALTA FROM PER ORDER BY CODIGO DESC";
  std::vector<std::string> plain;
  ASSERT_TRUE(fper.set_sql(sql).ok());
  while (fper.next() == Step::Row) plain.push_back(row());
  ASSERT_EQ(plain.size(), 4u);

  EXPECT_FALSE(fper.look_ahead([] {}));  // no walk
  ASSERT_TRUE(fper.set_sql(sql).ok());
  std::vector<std::string> got, seen;
  // i is the number of rows read so far, so a look at this point must show plain[i], and at i = 4
  // nothing.
  for (std::size_t i = 0;; ++i) {
    // One look at an even i, two at an odd one: looking twice must show the same row again and not
    // move on.
    for (int n = 0; n < (i % 2 ? 2 : 1); ++n) {
      per.EDAD = -7;  // the caller's own change
      const std::string before = row();
      EXPECT_EQ(fper.look_ahead([&] { seen.push_back(row()); }), i < plain.size()) << i;
      EXPECT_EQ(row(), before);
      EXPECT_EQ(per.EDAD, -7);
    }
    if (fper.next() != Step::Row) break;
    got.push_back(row());
    // The row that next() delivers is the one the last look showed.
    EXPECT_EQ(got.back(), seen.back());
  }
  EXPECT_EQ(fper.status().code, kEndOfFile);
  EXPECT_EQ(got, plain);
  // Looks that found a row, for i = 0 to 3: 1 + 2 + 1 + 2 = 6, which is 4 + 4 / 2.
  EXPECT_EQ(seen.size(), plain.size() + plain.size() / 2);

  // An error met ahead comes at its place in the walk.
  const std::string failing =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) "
      "SELECT CASE WHEN x = 3 THEN abs(-9223372036854775808) ELSE x END FROM c";
  // Succeeds because the failure waits in the third row: the positive of -9223372036854775808 does
  // not fit in 64 bits, and abs() reports that when the row is computed.
  ASSERT_TRUE(fper.set_sql(failing).ok()) << fper.status().message();
  ASSERT_EQ(fper.next(), Step::Row);
  EXPECT_TRUE(fper.look_ahead([&] { EXPECT_EQ(per.CODIGO.str(), "2"); }));
  ASSERT_EQ(fper.next(), Step::Row);
  // The look runs into the error, shows nothing and answers false. The buffer stays at row 2, and
  // the error itself is left for the next() below.
  EXPECT_FALSE(fper.look_ahead([] { ADD_FAILURE() << "no row after an error"; }));
  EXPECT_EQ(per.CODIGO.str(), "2");
  EXPECT_EQ(fper.next(), Step::Error);
  EXPECT_NE(fper.driver_error_text().find("integer overflow"), std::string::npos) << fper.driver_error_text();
}

// Several rows ahead are shown in their order, fewer near the end, with the current row kept;
// looks of several lengths mixed with the walk, before its first row too, leave its rows as they
// were; an error met ahead comes at its place.
TEST_F(FileTest, LookingSeveralRowsAheadShowsThemInOrder) {
  auto row = [&] { return per.CODIGO.str() + ":" + per.NOMBRE.str() + ":" + std::to_string(per.F_ALTA); };
  const std::string sql = "SELECT CODIGO, NOMBRE, GRUPO, SALARIO, F_ALTA FROM PER ORDER BY NOMBRE, CODIGO";
  std::vector<std::string> plain;
  ASSERT_TRUE(fper.set_sql(sql).ok());
  while (fper.next() == Step::Row) plain.push_back(row());
  ASSERT_EQ(plain.size(), 4u);

  // Windows shorter than the four rows and one longer, so that looks also run past the end.
  for (std::size_t window : {2u, 3u, 6u}) {
    SCOPED_TRACE(window);
    ASSERT_TRUE(fper.set_sql(sql).ok());
    std::vector<std::string> got;
    for (std::size_t i = 0;; ++i) {
      // The longest look goes first, so the shorter ones must be served from rows already read
      // ahead and still begin at the next row.
      for (std::size_t rows : {window, std::size_t{1}, window - 1}) {
        per.EDAD = -7;  // the caller's own change
        const std::string before = row();
        std::vector<std::string> seen;
        // Returns how many rows it showed. With i = 3 one row is left, so a look of 3 gives 1.
        EXPECT_EQ(fper.look_ahead(rows, [&] { seen.push_back(row()); }), testdb::slice(plain, i, rows).size())
            << i;
        EXPECT_EQ(seen, testdb::slice(plain, i, rows)) << i;
        EXPECT_EQ(row(), before);
        EXPECT_EQ(per.EDAD, -7);
      }
      if (fper.next() != Step::Row) break;
      got.push_back(row());
    }
    EXPECT_EQ(fper.status().code, kEndOfFile);
    EXPECT_EQ(got, plain);
  }

  const std::string failing =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3) "
      "SELECT CASE WHEN x = 3 THEN abs(-9223372036854775808) ELSE x END FROM c";
  ASSERT_TRUE(fper.set_sql(failing).ok()) << fper.status().message();
  std::vector<std::string> seen;
  // Asked for five, it shows the two rows before the failing one and returns 2; the return value
  // alone does not tell an error from the end.
  EXPECT_EQ(fper.look_ahead(5, [&] { seen.push_back(per.CODIGO.str()); }), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(fper.next(), Step::Row);
  EXPECT_EQ(per.CODIGO.str(), "1");
  // One row has been walked, so one good row remains ahead of the error.
  EXPECT_EQ(fper.look_ahead(5, [&] { EXPECT_EQ(per.CODIGO.str(), "2"); }), 1u);
  ASSERT_EQ(fper.next(), Step::Row);
  EXPECT_EQ(per.CODIGO.str(), "2");
  EXPECT_EQ(fper.next(), Step::Error);
  EXPECT_NE(fper.driver_error_text().find("integer overflow"), std::string::npos) << fper.driver_error_text();

  // A statement without rows: nothing to see, and its end comes as it would.
  ASSERT_TRUE(fper.set_sql("SELECT CODIGO FROM PER WHERE CODIGO = 'nadie'").ok());
  // The look meets the end before any row, and next() still answers End afterwards.
  EXPECT_EQ(fper.look_ahead(3, [] { ADD_FAILURE() << "no row"; }), 0u);
  EXPECT_EQ(fper.next(), Step::End);
}

}  // namespace
