// Data benchmarks on the demo payroll at scale 3 (more than 1,000,000 ACU rows):
//  - the demo writer (target: 1,000,000 ACU rows in under 30 s);
//  - SELECT * FROM ACU stepped with sqlite3's own interface, every column read;
//  - the same statement read through the ACU file into its record buffer (target: at least half
//    the rate of the raw loop).
// Each benchmark checks its answer: the row count and the sum of ACU:VALOR must be those of the
// database, or the run fails.
//
// With --pg CONNINFO the same statement on a PostgreSQL server (pg_bench.cpp): libpq's own
// single-row loop, and the ACU file (target: at least half the rate of libpq's loop).
//
//   zelk_data_bench [--db PATH] [--pg CONNINFO] [benchmark options]   (PATH is made when missing)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "acu_file_loop.h"
#include "pg_bench.h"
#include "rt/data/connection.h"
#include "vord55/demo.h"
#include "vord55/vord55.h"

namespace {

std::string g_db = "/tmp/zelk-bench-demo.db";
long long g_rows = 0;
double g_sum = 0;
double g_raw_rate = 0, g_file_rate = 0, g_demo_seconds = 0;
unsigned long long g_demo_rows = 0;
bool g_failed = false;

void fail(benchmark::State& state, const std::string& why) {
  g_failed = true;
  state.SkipWithError(why.c_str());
}

// The expected answer, counted by the database itself.
bool expected_answer() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*), TOTAL(VALOR) FROM ACU", -1, &st, nullptr);
  bool ok = st && sqlite3_step(st) == SQLITE_ROW;
  if (ok) {
    g_rows = sqlite3_column_int64(st, 0);
    g_sum = sqlite3_column_double(st, 1);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

void BM_DemoWriter(benchmark::State& state) {
  for (auto _ : state) {
    vord55::DemoStats stats;
    std::string path = g_db + ".bench";
    rt::data::Status st = vord55::write_demo_database(path, 3, &stats);
    if (!st.ok()) return fail(state, st.message());
    g_demo_seconds = stats.seconds;
    g_demo_rows = stats.acu_rows;
    state.counters["acu_rows"] = static_cast<double>(stats.acu_rows);
    state.counters["seconds"] = stats.seconds;
    if (stats.acu_rows < 1000000) fail(state, "fewer than 1,000,000 ACU rows");
    std::filesystem::remove(path);
  }
}

void BM_RawSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM ACU", -1, &st, nullptr);
    long long rows = 0, bytes = 0;
    double sum = 0;
    int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < cols; ++i) {
        if (sqlite3_column_type(st, i) == SQLITE_FLOAT) {
          double v = sqlite3_column_double(st, i);
          if (i == 8) sum += v;
        } else {
          const unsigned char* t = sqlite3_column_text(st, i);
          benchmark::DoNotOptimize(t);
          bytes += sqlite3_column_bytes(st, i);
        }
      }
      ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    if (rows != g_rows || std::fabs(sum - g_sum) > 0.5) return fail(state, "raw loop: wrong rows or sum");
    state.SetItemsProcessed(state.items_processed() + rows);
  }
  sqlite3_close(db);
}

void BM_FileSetSql(benchmark::State& state) {
  if (!rt::data::configure(rt::data::Kind::SQLite, g_db).ok()) return fail(state, "configure");
  for (auto _ : state) {
    long long rows = 0;
    if (std::string why = bench::read_acu_file(g_rows, g_sum, rows); !why.empty()) return fail(state, why);
    state.SetItemsProcessed(state.items_processed() + rows);
  }
}

class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it == r.counters.end()) continue;
      if (r.benchmark_name().rfind("BM_RawSqlite", 0) == 0) g_raw_rate = it->second;
      if (r.benchmark_name().rfind("BM_FileSetSql", 0) == 0) g_file_rate = it->second;
      bench::record_rate(r.benchmark_name(), it->second);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_DemoWriter)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FileSetSql)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Takes "--NAME VALUE" out of the arguments.
std::string take_option(int& argc, char** argv, const std::string& name, std::string value) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) {
      value = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  return value;
}

int main(int argc, char** argv) {
  g_db = take_option(argc, argv, "--db", g_db);
  const std::string pg = take_option(argc, argv, "--pg", "");
  if (!std::filesystem::exists(g_db)) {
    vord55::DemoStats stats;
    rt::data::Status st = vord55::write_demo_database(g_db, 3, &stats);
    if (!st.ok()) {
      std::fprintf(stderr, "demo database: %s\n", st.message().c_str());
      return 1;
    }
  }
  if (!expected_answer()) {
    std::fprintf(stderr, "cannot read %s\n", g_db.c_str());
    return 1;
  }
  if (!pg.empty()) {
    std::string why;
    if (!bench::setup_postgres(pg, g_db, why)) {
      std::fprintf(stderr, "PostgreSQL: %s\n", why.c_str());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (g_demo_rows)
    std::printf("demo writer: %llu ACU rows in %.1f s (target under 30 s): %s\n", g_demo_rows, g_demo_seconds,
                g_demo_seconds < 30 ? "OK" : "TOO SLOW");
  if (g_raw_rate > 0 && g_file_rate > 0)
    std::printf("ACU file / sqlite3: %.2f (target at least 0.50): %s\n", g_file_rate / g_raw_rate,
                g_file_rate / g_raw_rate >= 0.5 ? "OK" : "TOO SLOW");
  if (bench::pg_raw_rate() > 0 && bench::pg_file_rate() > 0)
    std::printf("ACU file on PostgreSQL / libpq single-row loop: %.2f (target at least 0.50): %s\n",
                bench::pg_file_rate() / bench::pg_raw_rate(),
                bench::pg_file_rate() / bench::pg_raw_rate() >= 0.5 ? "OK" : "TOO SLOW");
  return g_failed || bench::pg_failed() ? 1 : 0;
}
