// Children of the benchmark: the zelk program, the database shells and the demo writer, each
// timed on the wall clock with its peak memory from the kernel's accounting.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "rt/data/connection.h"
#include "scale_bench.h"
#include "vord55/fixture.h"

namespace scale {

// Codes besides the program's own: -1 when fork failed, 126 when a file or the folder could not be
// opened, 127 when exec failed, and 128 plus the signal when killed, so signal 9 gives 137.
Outcome run_program(const std::vector<std::string>& argv, const fs::path& out, const fs::path& in,
                    const fs::path& cwd) {
  Outcome o;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return o;
  if (pid == 0) {
    // Opened before chdir, so relative out and in paths count from the parent's folder, while a
    // relative program path counts from cwd.
    int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fd_in = ::open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
    if (fd_out < 0 || fd_in < 0) _exit(126);
    dup2(fd_in, 0);
    dup2(fd_out, 1);
    // Both streams share one open file and its offset, so neither overwrites the other.
    dup2(fd_out, 2);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    // _exit skips the stdio buffers and exit handlers copied from the parent, which exit would
    // flush and run a second time.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would give the largest peak of
  // the children so far. A signal can interrupt the wait, hence the retry.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.peak_kb = usage.ru_maxrss;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path program_folder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

// Clears the previous run's folder first, so that old files do not mix with the new ones. The
// child works inside that folder, so the paths in Setup must be absolute to mean the same there.
Ran run_report(const Setup& s, const Report& r, const std::string& db, const std::string& suffix) {
  Ran ran;
  ran.folder = s.out / (r.id + suffix);
  std::error_code ec;
  fs::remove_all(ran.folder, ec);
  fs::create_directories(ran.folder);
  ran.base = ran.folder / "report";
  ran.statements = ran.folder / "statements.sql";
  std::vector<std::string> argv = {s.zelk.string(), "run",    r.procedure, "--db",      db,
                                   "--config",      s.config.string(),      "--user",    "admin",
                                   "--dest",        r.dest,                 "--tmpfile", ran.base.filename().string(),
                                   "--sql-log",     ran.statements.string(), "--timeout", "3600"};
  for (const std::string& v : r.sets) argv.insert(argv.end(), {"--set", v});
  if (!r.export_format.empty()) argv.insert(argv.end(), {"--export", r.export_format});
  // The run's files are named from its folder (the base name is short, as the dialog needs), and
  // the export lands there too, as the export window's name says.
  ran.outcome = run_program(argv, ran.folder / "zelk.out", {}, ran.folder);
  ran.out = read_text(ran.folder / "zelk.out");
  // The closing newline matters: "completado con errores" has the same start and must not count as
  // completed.
  ran.completed = ran.outcome.code == 0 && ran.out.find("\n  completado\n") != std::string::npos;
  ran.with_errors = ran.outcome.code == 5 && ran.out.find("\n  completado con errores") != std::string::npos;
  std::smatch m;
  // Stays 0 when no preview line was printed, which check_pdf reports as a run without pages.
  if (std::regex_search(ran.out, m, std::regex(R"(vista previa "[^"]*": (\d+) p)"))) ran.pages = std::stoi(m[1]);
  return ran;
}

long line_count(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  long n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n;
}

namespace {

// Statements, one a line, behind what the shell needs first.
fs::path script(const fs::path& statements, const std::string& head) {
  fs::path p = statements;
  p += ".replay";
  std::ofstream out(p, std::ios::binary);
  out << head << read_text(statements);
  return p;
}

// rows is set even after a failure, and then counts the error lines too.
Outcome replayed(Outcome o, const fs::path& csv, long& rows) {
  const std::string text = read_text(csv);
  // Errors go to the same file; a statement that failed leaves its message there.
  if (o.code == 0 && (text.find("Error:") != std::string::npos || text.find("ERROR:") != std::string::npos))
    o.code = 1;
  rows = line_count(csv);
  return o;
}

}  // namespace

Outcome replay_sqlite(const Setup& s, const fs::path& db, const fs::path& statements, long& rows) {
  // The extension has to load before the first statement that calls one of its functions.
  fs::path in = script(statements, ".load " + s.extension.string() + "\n");
  fs::path csv = statements.parent_path() / "replay.csv";
  return replayed(run_program({"sqlite3", "-batch", "-csv", db.string()}, csv, in), csv, rows);
}

// The data layer's connection keywords without its own schema word, and that schema.
static std::pair<std::string, std::string> psql_target(const std::string& conninfo) {
  std::string rest = conninfo, schema;
  std::smatch m;
  // "host=h zelk_schema=demo dbname=x" gives the schema demo and the rest without that word, as
  // libpq rejects keywords it does not know. The leading group keeps a longer keyword with the
  // same ending from matching.
  if (std::regex_search(conninfo, m, std::regex(R"((^|\s)zelk_schema=(\w+))"))) {
    schema = m[2];
    rest = m.prefix().str() + " " + m.suffix().str();
  }
  return {rest, schema};
}

Outcome replay_psql(const Setup& s, const fs::path& statements, long& rows) {
  auto [conn, schema] = psql_target(s.pg);
  fs::path in = script(statements, schema.empty() ? "" : "SET search_path TO " + schema + ", public;\n");
  fs::path csv = statements.parent_path() / "replay.csv";
  return replayed(
      run_program({"psql", "-X", "-q", "--csv", "-v", "ON_ERROR_STOP=1", "-d", conn, "-f", in.string()}, csv),
      csv, rows);
}

namespace {

// Leaves the data layer pointing at db. Indexes that SQLite makes itself for keys have a null sql
// and are skipped. A database that cannot be opened gives an empty set.
std::set<std::string> index_sql(const std::string& db, std::string& why) {
  std::set<std::string> out;
  if (!configure_database(db, why)) return out;
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) {
    why = st.message();
    return out;
  }
  auto cur = c->prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", st);
  while (cur && cur->step() == rt::data::Step::Row) out.insert(std::string(cur->column_text(0)));
  rt::data::close_thread_connection();
  return out;
}

}  // namespace

// Reuses the file only if its index statements equal those of a fresh probe database. Probing
// changes what the data layer points at, so configure_database must follow before the checks.
std::optional<fs::path> demo_database(const Setup& s, int scale, std::string& why) {
  fs::path db = s.work / ("demo" + std::to_string(scale) + ".db");
  fs::path mark = db;
  mark += ".complete";
  if (fs::exists(db) && fs::exists(mark)) {
    fs::path probe_dir = s.work / "schema-probe";
    fs::create_directories(probe_dir);
    std::set<std::string> want;
    {
      // The block ends the fixture's life before index_sql opens the same file.
      vord55::Fixture probe((probe_dir / "probe.db").string());
      if (!probe.ok()) {
        why = probe.status().message();
        return std::nullopt;
      }
    }
    want = index_sql((probe_dir / "probe.db").string(), why);
    std::set<std::string> have = index_sql(db.string(), why);
    fs::remove_all(probe_dir);
    // An empty want means the probe told nothing; without the first test, two empty sets would
    // count as equal.
    if (!want.empty() && want == have) return db;
  }
  // The mark goes before the writing starts and returns only after exit code 0, so a database left
  // half written is not reused.
  fs::remove(mark);
  Outcome o = run_program({s.zelk.string(), "demo-db", db.string(), "--scale", std::to_string(scale), "--config",
                           s.config.string()},
                          s.work / ("demo" + std::to_string(scale) + ".out"));
  if (o.code != 0) {
    why = "zelk demo-db: " + read_text(s.work / ("demo" + std::to_string(scale) + ".out"));
    return std::nullopt;
  }
  std::ofstream(mark) << "scale " << scale << "\n";
  return db;
}

}  // namespace scale
