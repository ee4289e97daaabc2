/*
 * Builds what the data tests start from: a folder of their own and, at a given path, an SQLite
 * file with two tables of fixed rows. Building the file ends by configuring the data layer to it,
 * so with several files the last one built is in use. A failed ASSERT leaves only the function it
 * stands in; the calling test goes on.
 */
#include "test_db.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>

#include "rt/data/connection.h"

namespace testdb {

std::string temp_dir() {
  std::string tmpl = ::testing::TempDir() + "rtdataXXXXXX";
  // mkdtemp writes the unique name over the six X in place, so tmpl itself is the path returned.
  char* d = mkdtemp(tmpl.data());
  EXPECT_NE(d, nullptr);
  return tmpl;
}

void make(const std::string& path) {
  // A file left at this path would already have the tables and make CREATE TABLE fail.
  std::remove(path.c_str());
  rt::data::Status st;
  auto c = rt::data::open_connection({rt::data::Kind::SQLite, path, {}}, st, true);
  ASSERT_TRUE(c) << st.message();
  st = c->exec(
      "CREATE TABLE PER (CODIGO TEXT NOT NULL DEFAULT '', NOMBRE TEXT NOT NULL DEFAULT '', GRUPO TEXT NOT "
      "NULL "
      "DEFAULT '', SALARIO REAL NOT NULL DEFAULT 0, F_ALTA TEXT, EDAD INTEGER NOT NULL DEFAULT 0, CLAVE TEXT "
      "NOT "
      "NULL DEFAULT '');"
      "CREATE TABLE PAG (CODIGO TEXT NOT NULL DEFAULT '', ANO TEXT NOT NULL DEFAULT '', MES TEXT NOT NULL "
      "DEFAULT "
      "'', VALOR REAL NOT NULL DEFAULT 0);"
      "INSERT INTO PER VALUES ('P01','Pérez Ana','A',1500.5,'2020-02-29',31,'k1');"
      "INSERT INTO PER VALUES ('P02','Gómez Luis','B',2000,'2019-07-01',45,'k2');"
      "INSERT INTO PER VALUES ('P03','Núñez Eva','A',1800,NULL,28,'');"
      "INSERT INTO PER VALUES ('P04','O''Brien Juan','C',900,'2021-12-31',52,'k4');"
      "INSERT INTO PAG VALUES ('P01','2024','01',100),('P01','2024','02',110),('P02','2024','01',200),"
      "('P03','2023','12',50),('P03','2024','01',60);");
  ASSERT_TRUE(st.ok()) << st.message();
  ASSERT_TRUE(rt::data::configure(rt::data::Kind::SQLite, path).ok());
}

std::vector<std::string> slice(const std::vector<std::string>& rows, std::size_t at, std::size_t count) {
  // Clamped to the end: with 5 rows, at 3 and count 10 give the last two, and at 9 gives none.
  const std::size_t from = std::min(at, rows.size());
  const std::size_t to = std::min(rows.size(), from + count);
  return {rows.begin() + static_cast<long>(from), rows.begin() + static_cast<long>(to)};
}

}  // namespace testdb
