/*
 * Times reading every ACU row from a PostgreSQL server in two ways, libpq in single-row mode and
 * the ACU file, and makes both prove their answer. setup_postgres() must run first: it sets
 * g_target, makes sure the data is there, leaves the server's count and sum in g_rows and g_sum,
 * and only then registers the benchmarks that compare with them. Rates come back through
 * record_rate(), and a failed check sets g_failed, which the caller reads with pg_failed().
 */
#include "pg_bench.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cmath>
#include <cstdlib>

#include "rt/data/connection.h"
#include "vord55/demo.h"
#include "vord55/vord55.h"

#include "acu_file_loop.h"

namespace bench {

namespace {

std::string g_target;  // the connection string with the benchmark's schema
long long g_rows = 0;
double g_sum = 0;
double g_raw_rate = 0, g_file_rate = 0;
bool g_failed = false;

constexpr const char* kSchema = "zelk_bench";

void fail(benchmark::State& state, const std::string& why) {
  g_failed = true;
  state.SkipWithError(why.c_str());
}

// libpq refuses connection keywords it does not know, so the zelk_schema part is cut off g_target
// here and the schema is chosen with SET search_path instead. PostgreSQL accepts a path that names
// a schema not yet created, which lets setup_postgres() connect before creating it. The caller
// owns the connection and ends it with PQfinish.
PGconn* connect_raw(std::string& why) {
  PGconn* c = PQconnectdb(g_target.substr(0, g_target.rfind(" zelk_schema=")).c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    why = PQerrorMessage(c);
    PQfinish(c);
    return nullptr;
  }
  PQclear(PQexec(c, (std::string("SET search_path = ") + kSchema + ", public").c_str()));
  return c;
}

// The answer, computed by the server.
bool expected_answer(PGconn* c) {
  PGresult* r = PQexec(c, "SELECT COUNT(*), SUM(VALOR) FROM ACU");
  bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
  if (ok) {
    g_rows = std::atoll(PQgetvalue(r, 0, 0));
    g_sum = std::atof(PQgetvalue(r, 0, 1));
  }
  PQclear(r);
  return ok;
}

void BM_RawLibpqSingleRow(benchmark::State& state) {
  std::string why;
  PGconn* c = connect_raw(why);
  if (!c) return fail(state, why);
  for (auto _ : state) {
    // Single-row mode can only be chosen between PQsendQuery and the first PQgetResult.
    if (!PQsendQuery(c, "SELECT * FROM ACU") || !PQsetSingleRowMode(c)) {
      PQfinish(c);
      return fail(state, "single-row mode refused");
    }
    long long rows = 0, bytes = 0;
    double sum = 0;
    bool ok = true;
    // Reads until null, which libpq needs before it takes another query; after the
    // PGRES_SINGLE_TUPLE results an empty PGRES_TUPLES_OK ends the rows.
    while (PGresult* r = PQgetResult(c)) {
      ExecStatusType s = PQresultStatus(r);
      if (s == PGRES_SINGLE_TUPLE) {
        int cols = PQnfields(r);
        for (int i = 0; i < cols; ++i) {
          const char* v = PQgetvalue(r, 0, i);
          benchmark::DoNotOptimize(v);
          bytes += PQgetlength(r, 0, i);
        }
        sum += std::strtod(PQgetvalue(r, 0, 8), nullptr);
        ++rows;
      } else if (s != PGRES_TUPLES_OK) {
        ok = false;
      }
      PQclear(r);
    }
    benchmark::DoNotOptimize(bytes);
    if (!ok || rows != g_rows || std::fabs(sum - g_sum) > 0.5) {
      PQfinish(c);
      return fail(state, "libpq loop: wrong rows or sum");
    }
    state.SetItemsProcessed(state.items_processed() + rows);
  }
  PQfinish(c);
}

void BM_PgFileSetSql(benchmark::State& state) {
  if (!rt::data::configure(rt::data::Kind::PostgreSQL, g_target).ok()) return fail(state, "configure");
  for (auto _ : state) {
    long long rows = 0;
    if (std::string why = read_acu_file(g_rows, g_sum, rows); !why.empty()) return fail(state, why);
    state.SetItemsProcessed(state.items_processed() + rows);
  }
  rt::data::close_thread_connection();
}

}  // namespace

bool setup_postgres(const std::string& conninfo, const std::string& sqlite_db, std::string& why) {
  g_target = conninfo + " zelk_schema=" + kSchema;
  PGconn* c = connect_raw(why);
  if (!c) return false;
  PQclear(PQexec(c, (std::string("CREATE SCHEMA IF NOT EXISTS ") + kSchema).c_str()));
  // A missing table makes the query fail and so also leads to the copy; the count is tested second
  // because expected_answer() sets it.
  if (!expected_answer(c) || g_rows < 1000000) {
    std::uint64_t rows = 0;
    rt::data::Status st = vord55::copy_database(sqlite_db, {rt::data::Kind::PostgreSQL, g_target, {}}, &rows);
    if (!st.ok()) {
      why = "copying the demo to the server: " + st.message();
      PQfinish(c);
      return false;
    }
    if (!expected_answer(c)) {
      why = "the copied demo cannot be read";
      PQfinish(c);
      return false;
    }
  }
  PQfinish(c);
  // Wall time: most of the work is the server's, which the client's CPU time does not see.
  benchmark::RegisterBenchmark("BM_RawLibpqSingleRow", BM_RawLibpqSingleRow)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_PgFileSetSql", BM_PgFileSetSql)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0)
      ->UseRealTime();
  return true;
}

double pg_raw_rate() {
  return g_raw_rate;
}
double pg_file_rate() {
  return g_file_rate;
}
bool pg_failed() {
  return g_failed;
}

void record_rate(const std::string& name, double rate) {
  // Compares only the start of the name, because the library appends settings such as /real_time.
  if (name.rfind("BM_RawLibpqSingleRow", 0) == 0) g_raw_rate = rate;
  if (name.rfind("BM_PgFileSetSql", 0) == 0) g_file_rate = rate;
}

}  // namespace bench
