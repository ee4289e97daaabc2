// The accumulated-values reports over a million rows. The demo database at scale 3 is made once;
// each measured report runs through the zelk program over the widest range of payroll 01/01 with
// its statements kept (--sql-log), the statements are replayed in the sqlite3 shell writing CSV,
// and every output is checked against the database before a figure is printed. Ratios are taken
// within one round, so that a machine loaded by other work moves both sides alike.
//
//   zelk_scale_bench [--rounds N] [--scale N] [--work DIR] [--pg CONNINFO] [--keep]
//   zelk_scale_bench --quick          scale 1, one round, the checks only (CI): no figure printed
//
// Exit code 0 when every output was right (the goals are printed, not enforced), 1 otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "rt/data/connection.h"
#include "scale_bench.h"

namespace scale {
namespace {

// Lower bounds of zeros and upper bounds of nines, shared by all the reports; with_periods() puts
// them after a report's own settings.
const std::vector<std::string> kPeriods = {"GLO:TIPO_NOM=01", "GLO:CLASE_NOM=01", "GLO:ANO_D=0000", "GLO:MES_D=00",
                                           "GLO:PRD_D=00",    "GLO:ANO_H=9999",   "GLO:MES_H=99",   "GLO:PRD_H=99"};

std::vector<std::string> with_periods(std::vector<std::string> sets) {
  sets.insert(sets.end(), kPeriods.begin(), kPeriods.end());
  return sets;
}

// Builds a run of WEL:ACU610R over all concepts, from an empty lower bound to ZZZZ. The id is kept
// apart from the program's name because failures and memory peaks are filed under it, so a variant
// such as 610R-todas gets its own entries. The values are given in the order of Report's fields.
Report by_concept(std::string id, std::string dest, std::vector<std::string> extra = {}, std::string fmt = {}) {
  std::vector<std::string> sets = {"GLO:DESDE=", "GLO:HASTA=ZZZZ"};
  sets.insert(sets.end(), extra.begin(), extra.end());
  return {std::move(id), "WEL:ACU610R", std::move(dest), with_periods(sets), std::move(fmt)};
}

// Empty lower bounds and upper bounds of Z, used by the 650R and 630R runs.
const std::vector<std::string> kRanges = {"GLO:CPT_D=", "GLO:CPT_H=ZZZZ", "GLO:E_D=", "GLO:E_H=ZZZZZZZZZZ"};

// The defaults of a full run; --quick replaces both rounds and scale by 1. With keep, the page
// files and PDFs stay on disk after their checks.
struct Options {
  int rounds = 3;
  int scale = 3;
  bool keep = false;
};

// Collects wrong outputs without stopping the run: each is printed when found and again in the
// list at the end, and one is enough for exit code 1.
struct Failure {
  std::vector<std::string> lines;
  void add(const std::string& what, const std::string& why) {
    lines.push_back(what + ": " + why);
    std::cout << "  FALLO " << what << ": " << why << "\n" << std::flush;
  }
};

double mb(long kb) {
  return kb / 1024.0;
}

std::string fixed(double v, int decimals = 2) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// One goal of the table: what was measured against its bound.
struct Goal {
  std::string run, measured, goal;
  bool met = false;
  bool measured_only = false;  // a figure without a bound
};

// Runs the rounds and holds what they share. run() prepares the databases once; round() then runs
// each report, replays the statements it kept and adds a line to goals_. Wrong outputs gather in
// failures_ over all rounds, while goals_ and peak_kb_ start afresh in each.
class Bench {
 public:
  Bench(Setup s, Options o) : s_(std::move(s)), o_(o) {}

  // Returns 2 when a database cannot be prepared, 1 when some output was wrong and 0 otherwise;
  // missed goals do not count.
  int run() {
    std::string why;
    auto db = demo_database(s_, o_.scale, why);
    if (!db) return fail_setup("la base de demostración", why);
    db_ = *db;
    // The smaller scales serve only to show how the 630R statement grows. With --quick scales_
    // stays empty, and round() replays that statement by itself.
    if (!s_.quick) {
      for (int sc = 1; sc < o_.scale; ++sc) {
        auto other = demo_database(s_, sc, why);
        if (!other) return fail_setup("la base de demostración a escala " + std::to_string(sc), why);
        scales_[sc] = *other;
      }
      scales_[o_.scale] = db_;
    }
    if (!s_.pg.empty() && !pg_database(why)) return fail_setup("la base en el servidor", why);
    for (int r = 1; r <= o_.rounds; ++r) round(r);
    if (!failures_.lines.empty()) {
      std::cout << "\n" << failures_.lines.size() << " salidas erróneas:\n";
      for (auto& l : failures_.lines) std::cout << "  " << l << "\n";
      return 1;
    }
    std::cout << "\nTodas las salidas coinciden con la base de datos.\n";
    return 0;
  }

 private:
  int fail_setup(const std::string& what, const std::string& why) {
    std::cerr << "zelk_scale_bench: " << what << ": " << why << "\n";
    return 2;
  }

  // Runs a report, checks that it completed and its LineFile, and prints its figures.
  // `refused_export`: the run ends "con errores" because its export is refused (and said so).
  Ran report(const Report& r, const std::string& db, const std::string& suffix = {}, bool refused_export = false) {
    Ran ran = run_report(s_, r, db, suffix);
    const std::string what = r.id + suffix;
    // The refusal is the expected end here, so the run counts as completed and its LineFile and
    // memory are still checked; round() checks the refusal itself.
    if (refused_export && ran.with_errors) ran.completed = true;
    if (!ran.completed) {
      failures_.add(what, "no se completó (código " + std::to_string(ran.outcome.code) + "): " + last_lines(ran.out));
      return ran;
    }
    if (r.dest == "Archivo") {
      // The LineFile must be checked against the database its report read. Another may be
      // configured at this point, since pg_database() ends on the server and reports run on both.
      configure_database(db, why_);
      if (std::string bad = check_line_file(r.id, ran.base.string() + ".syt"); !bad.empty()) failures_.add(what, bad);
    }
    peak_kb_ = std::max(peak_kb_, ran.outcome.peak_kb);
    // The key is the id with its suffix, so the next round replaces the figure instead of adding
    // one.
    peaks_[what] = ran.outcome.peak_kb;
    if (!s_.quick)
      std::cout << "  " << what << " -> " << r.dest << (r.export_format.empty() ? "" : " + " + r.export_format) << ": "
                << fixed(ran.outcome.seconds) << " s, " << ran.pages << " páginas, memoria máxima "
                << fixed(mb(ran.outcome.peak_kb), 0) << " MB\n"
                << std::flush;
    return ran;
  }

  // Cuts by bytes, not lines: the last 600, which may begin in the middle of a line, or the whole
  // text when it is shorter.
  static std::string last_lines(const std::string& out) {
    return out.size() > 600 ? out.substr(out.size() - 600) : out;
  }

  // The run's statements in the shell: seconds, checked to have run and given at least `rows`.
  double replay(const std::string& what, const Ran& ran, long rows, bool server = false, const fs::path& db = {}) {
    long got = 0;
    // An empty db stands for the database of this run; the growth figure passes those of other
    // scales.
    Outcome o = server ? replay_psql(s_, ran.statements, got)
                       : replay_sqlite(s_, db.empty() ? db_ : db, ran.statements, got);
    // A failed shell is reported with the end of replay.csv, which lies beside the statements, and
    // the rows are then not compared. Extra rows are accepted, since a report's statements may
    // return rows that it does not print as lines.
    if (o.code != 0) failures_.add(what + " (sentencias)", "el intérprete falló: " + last_lines(read_text(ran.statements.parent_path() / "replay.csv")));
    else if (got < rows) failures_.add(what + " (sentencias)", std::to_string(got) + " filas para " + std::to_string(rows) + " impresas");
    if (!s_.quick)
      std::cout << "  " << what << ": " << line_count(ran.statements) << " sentencias en "
                << (server ? "psql" : "sqlite3") << ", " << got << " filas, " << fixed(o.seconds) << " s\n"
                << std::flush;
    return o.seconds;
  }

  // Adds a goal on the report's time over its statements' time. A report of 12 s against
  // statements of 10 s gives 1.20×, which meets a bound of 1.5. A replay time of 0 gives a ratio
  // of 0 instead of a division by zero.
  void ratio_goal(const std::string& run, double report, double statements, double bound) {
    const double r = statements > 0 ? report / statements : 0;
    goals_.push_back({run, fixed(r) + "× (" + fixed(report, 1) + " s ÷ " + fixed(statements, 1) + " s)",
                      "≤ " + fixed(bound, 1) + "×", r <= bound});
  }

  // The order matters: the first "Archivo" run supplies the row count, the page count and the
  // statement time that the "Disco", "MetaFile" and EXCEL runs are held against. Each output is
  // checked before clean() or peer() deletes it.
  void round(int number) {
    goals_.clear();
    peak_kb_ = 0;
    if (!s_.quick) std::cout << "\n== Ronda " << number << " (escala " << o_.scale << ")\n" << std::flush;
    const std::string db = db_.string();

    // The detailed report by concept: to "Archivo", its statements, "Disco", "MetaFile".
    Ran archivo = report(by_concept("610R", "Archivo"), db);
    // The LineFile has one line for each printed row, so its length is the row count expected from
    // the replay, the page files and the workbook.
    const long rows = line_count(archivo.base.string() + ".syt");
    const double statements = replay("610R", archivo, rows);
    ratio_goal("WEL:ACU610R a \"Archivo\" ÷ sus sentencias", archivo.outcome.seconds, statements, 1.5);

    Ran disco = report(by_concept("610R", "Disco"), db, "-Disco");
    if (disco.completed) {
      if (disco.pages != archivo.pages) failures_.add("610R-Disco", "páginas distintas de las de \"Archivo\"");
      if (std::string bad = check_pdf(disco.base, disco.pages); !bad.empty()) failures_.add("610R-Disco", bad);
    }
    // Divides by the replay time of the "Archivo" run; the statements are not replayed again for
    // "Disco".
    ratio_goal("WEL:ACU610R a \"Disco\" ÷ las mismas sentencias", disco.outcome.seconds, statements, 2.0);

    Ran meta = report(by_concept("610R", "MetaFile"), db, "-MetaFile");
    if (meta.completed)
      if (std::string bad = check_page_files(meta.folder, meta.base, meta.pages, rows); !bad.empty())
        failures_.add("610R-MetaFile", bad);
    // Counts the whole run, reading included: 20000 pages in 8 s are 2500 pages/s, which meets the
    // goal.
    const double pages_per_s = meta.outcome.seconds > 0 ? meta.pages / meta.outcome.seconds : 0;
    goals_.push_back({"archivos de página (\"MetaFile\") de principio a fin", fixed(pages_per_s, 0) + " páginas/s",
                      "≥ 2000 páginas/s", pages_per_s >= 2000});
    // Must follow check_page_files(), which reads these files.
    if (!o_.keep) clean(meta.folder, ".wmf");

    // The scripted peer: the same rows as a grouped PDF, read with one query.
    peer(disco);

    // The summary by period, the concept range, the grouping, the employee range.
    Ran sr = report({"610SR", "WEL:ACU610SR", "Archivo", with_periods({"GLO:DESDE=", "GLO:HASTA=ZZZZ"})}, db);
    // The summary's lines do not stand for single rows, so the replay is given 0 as its minimum
    // and only has to run without error.
    ratio_goal("WEL:ACU610SR ÷ sus sentencias", sr.outcome.seconds, replay("610SR", sr, 0), 1.3);
    Ran r650 = report({"650R", "WEL:ACU650R", "Archivo", with_periods(kRanges)}, db);
    ratio_goal("WEL:ACU650R ÷ sus sentencias", r650.outcome.seconds,
               replay("650R", r650, line_count(r650.base.string() + ".syt")), 1.5);
    Ran r680 = report({"680R", "WEL:ACU680R", "Archivo", with_periods({"GLO:AGRUP_CPT_D=DEVS"})}, db);
    ratio_goal("WEL:ACU680R ÷ sus sentencias", r680.outcome.seconds,
               replay("680R", r680, line_count(r680.base.string() + ".syt") - 1), 1.5);
    Ran r630 = report({"630R", "WEL:ACU630R", "Archivo", with_periods(kRanges)}, db);
    const long rows630 = line_count(r630.base.string() + ".syt");
    std::string growth;
    // The map goes through the scales in rising order, so after the loop this holds the time at
    // the largest one, which the goal judges. The text reads like "0.9 s → 1.8 s → 2.9 s".
    double at_scale = 0;
    for (auto& [sc, path] : scales_) {
      // The row count is known only for the scale the report ran on; at the others the statement
      // just has to succeed.
      at_scale = replay("630R escala " + std::to_string(sc), r630, sc == o_.scale ? rows630 : 0, false, path);
      growth += (growth.empty() ? "" : " → ") + fixed(at_scale, 1) + " s";
    }
    // The loop above had nothing to go through in this case, so the statement is replayed once
    // here for its check.
    if (s_.quick) replay("630R", r630, rows630);
    goals_.push_back({"la sentencia de WEL:ACU630R, escala 1 → " + std::to_string(o_.scale), growth,
                      "≤ 8 s a escala 3", at_scale <= 8});

    // Memory with the export: the rows as a workbook, and every payroll's rows, too many for one
    // sheet, refused before anything is built.
    Ran excel = report(by_concept("610R", "Archivo", {}, "EXCEL"), db, "-EXCEL");
    if (excel.completed)
      if (std::string bad = check_excel(excel.folder / "wel_acu610r.xlsx", rows); !bad.empty())
        failures_.add("610R-EXCEL", bad);
    Ran every = report(by_concept("610R-todas", "Archivo", {"GLO:SINNOM=1"}, "EXCEL"), db, "-EXCEL", true);
    if (every.completed) {
      const long all = line_count(every.base.string() + ".syt");
      // The message must name the limit of a sheet, 1,048,576 rows, written plainly or with points
      // between the thousands.
      const bool refused = every.out.find("1048576") != std::string::npos ||
                           every.out.find("1.048.576") != std::string::npos;
      // Above this count three things must hold: the message names the limit, the run ended with
      // errors, and no workbook was left behind. At or below it, as a small scale may give, the
      // workbook must exist and is checked like the other one.
      if (all > 1048574) {
        if (!refused || !every.with_errors || fs::exists(every.folder / "wel_acu610r.xlsx"))
          failures_.add("610R-todas-EXCEL", "una hoja de " + std::to_string(all) + " filas no se rechazó: " +
                                                last_lines(every.out));
      } else if (std::string bad = check_excel(every.folder / "wel_acu610r.xlsx", all); !bad.empty()) {
        failures_.add("610R-todas-EXCEL", bad);
      }
    }
    if (!s_.pg.empty()) server(archivo, r630);
    std::string worst;
    for (auto& [what, kb] : peaks_)
      if (kb == peak_kb_) worst = what;
    // Covers the report runs alone; the replays and the script are not in peaks_.
    goals_.push_back({"memoria máxima de cualquier informe, con o sin EXCEL",
                      fixed(mb(peak_kb_), 0) + " MB (" + worst + ")", "≤ 200 MB", mb(peak_kb_) <= 200});
    if (!s_.quick) print_goals(number);
  }

  // Has the Python script build a grouped PDF from the same database and compares its time with
  // that of the "Disco" run. It must come after the check of the "Disco" PDF, because without
  // --keep it deletes both PDFs.
  void peer(const Ran& disco) {
    fs::path pdf = disco.folder / "peer.pdf";
    Outcome o = run_program({"/usr/bin/python3", (fs::path(ZELK_BENCH_SCRIPT_DIR) / "grouped_pdf.py").string(), db_.string(),
                             pdf.string()},
                            disco.folder / "peer.out");
    if (o.code != 0) {
      failures_.add("ReportLab", read_text(disco.folder / "peer.out"));
      return;
    }
    // The script's output begins with its row and page counts. If they cannot be read, rows is 0,
    // which is reported as a failure.
    std::istringstream said(read_text(disco.folder / "peer.out"));
    long rows = 0, pages = 0;
    said >> rows >> pages;
    if (std::string bad = check_pdf(pdf, static_cast<int>(pages)); !bad.empty() || rows == 0)
      failures_.add("ReportLab", bad.empty() ? "sin filas" : bad);
    if (!s_.quick)
      std::cout << "  guion ReportLab: " << rows << " filas, " << pages << " páginas, " << fixed(o.seconds) << " s\n";
    goals_.push_back({"PDF agrupado (\"Disco\") frente al guion ReportLab",
                      fixed(disco.outcome.seconds, 1) + " s frente a " + fixed(o.seconds, 1) + " s", "más rápido",
                      disco.outcome.seconds < o.seconds});
    if (!o_.keep) {
      std::error_code ec;
      fs::remove(pdf, ec);
      fs::remove(disco.base, ec);
    }
  }

  // The demo in a schema of the server, copied from the SQLite demo once.
  bool pg_database(std::string& why) {
    // Counts the ACU rows of the SQLite demo and then those of the server, and fills the server
    // only when the counts differ, so later runs reuse the schema.
    if (!configure_database(db_.string(), why)) return false;
    // Counts in whichever database is configured at the time of the call. Any failure gives -1,
    // which keeps it apart from an empty table.
    auto count = [&](std::string& err) -> long {
      rt::data::Status st;
      auto c = rt::data::thread_connection(st);
      auto cur = c ? c->prepare("SELECT COUNT(*) FROM ACU", st) : nullptr;
      long n = cur && cur->step() == rt::data::Step::Row ? static_cast<long>(cur->column_int(0)) : -1;
      if (n < 0) err = st.message();
      // Closed so that the next count opens a connection to the newly configured database instead
      // of going on with this one.
      rt::data::close_thread_connection();
      return n;
    };
    const long want = count(why);
    if (!configure_database(s_.pg, why)) return false;
    // On a new server the table is missing and the count fails; that is no error here, it just
    // leads to the filling below.
    std::string ignored;
    if (count(ignored) == want) return true;
    Outcome o = run_program({s_.zelk.string(), "demo-db", s_.pg, "--scale", std::to_string(o_.scale), "--config",
                             s_.config.string()},
                            s_.work / "demo-pg.out");
    if (o.code != 0) why = read_text(s_.work / "demo-pg.out");
    return o.code == 0;
  }

  // WEL:ACU610R and WEL:ACU630R on the server: the same LineFile as on SQLite, against psql.
  void server(const Ran& sqlite610, const Ran& sqlite630) {
    // Pairs a report with the SQLite run of the same round. The run is held by reference, which is
    // valid because round() owns it until server() returns.
    struct Item {
      Report r;
      const Ran& on_sqlite;
      const char* goal;
    } items[] = {{by_concept("610R", "Archivo"), sqlite610, "WEL:ACU610R en PostgreSQL ÷ sus sentencias en psql"},
                 {{"630R", "WEL:ACU630R", "Archivo", with_periods(kRanges)}, sqlite630,
                  "WEL:ACU630R en PostgreSQL ÷ sus sentencias en psql"}};
    for (Item& it : items) {
      Ran ran = report(it.r, s_.pg, "-pg");
      if (!ran.completed) continue;
      // The two files must be equal byte for byte, so a difference in row order or number format
      // between the databases counts as a failure.
      if (read_text(ran.base.string() + ".syt") != read_text(it.on_sqlite.base.string() + ".syt"))
        failures_.add(it.r.id + "-pg", "el LineFile no es el de SQLite");
      const double st = replay(it.r.id + "-pg", ran, line_count(ran.base.string() + ".syt"), true);
      const double r = st > 0 ? ran.outcome.seconds / st : 0;
      goals_.push_back({it.goal, fixed(r) + "× (" + fixed(ran.outcome.seconds, 1) + " s ÷ " + fixed(st, 1) + " s)",
                        "ninguna: se informa", true, true});
    }
  }

  // Looks only in the folder itself, not in its subfolders. The extension includes the dot, as in
  // ".wmf", and the error code keeps a missing folder from throwing.
  void clean(const fs::path& folder, const std::string& ext) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ext) fs::remove(e.path(), ec);
  }

  void print_goals(int number) {
    std::cout << "\n  Ronda " << number << ":\n";
    std::size_t w = 0;
    // With w as the longest name, the padding w + 2 - size is at least 2, so the unsigned
    // subtraction cannot wrap.
    for (auto& g : goals_) w = std::max(w, g.run.size());
    for (auto& g : goals_)
      std::cout << "  " << (g.measured_only ? "[medido]    " : g.met ? "[cumple]    " : "[no cumple] ") << g.run << std::string(w + 2 - g.run.size(), ' ')
                << g.measured << "   (meta " << g.goal << ")\n";
    std::cout << std::flush;
  }

  Setup s_;
  Options o_;
  fs::path db_;
  std::map<int, fs::path> scales_;
  std::vector<Goal> goals_;
  std::map<std::string, long> peaks_;
  long peak_kb_ = 0;
  Failure failures_;
  std::string why_;
};

int usage() {
  std::cerr << "zelk_scale_bench [--rounds N] [--scale N] [--work DIR] [--pg CONNINFO] [--keep] | --quick\n";
  return 2;
}

}  // namespace
}  // namespace scale

int main(int argc, char** argv) {
  using namespace scale;
  Setup s;
  Options o;
  const fs::path bin = program_folder();
  s.work = bin.parent_path() / "bench-work";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the option's value, or gives an empty text at the end of the arguments; for a
    // number that becomes 0, which the range check below turns into the usage text.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--quick") {
      s.quick = true;
    } else if (a == "--rounds") {
      o.rounds = std::atoi(value().c_str());
    } else if (a == "--scale") {
      o.scale = std::atoi(value().c_str());
    } else if (a == "--work") {
      s.work = value();
    } else if (a == "--pg") {
      s.pg = value();
    } else if (a == "--keep") {
      o.keep = true;
    } else {
      return usage();
    }
  }
  // The user id in the name keeps the outputs of different users on one machine apart.
  s.out = fs::temp_directory_path() / ("zelk-scale-" + std::to_string(getuid()));
  // Applied after all the options are read, so --quick wins over --scale and --rounds wherever it
  // stands. Its own folders keep it from touching the data of a full run: a subfolder for the
  // work, a longer name for the output.
  if (s.quick) {
    o.scale = 1;
    o.rounds = 1;
    s.work /= "quick";
    s.out += "-quick";
  }
  if (o.rounds < 1 || o.scale < 1) return usage();
  s.zelk = bin / "zelk";
  s.extension = bin.parent_path() / "lib" / "zelk_sqlite_functions";
  fs::create_directories(s.work);
  fs::create_directories(s.out);
  // Makes the path absolute. It has to follow create_directories, because canonical throws when
  // the path does not exist.
  s.work = fs::canonical(s.work);
  s.config = s.work / "zelk.conf";
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // program is given its path.
  std::ofstream(s.config) << "# the benchmark's runs: no user settings\n";
  return Bench(s, o).run();
}
