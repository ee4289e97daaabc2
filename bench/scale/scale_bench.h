// The scale benchmark's parts: programs run as children (time and peak memory), the reports it
// runs, and the checks of their outputs against the database.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scale {

namespace fs = std::filesystem;

// One child program's run: exit code, wall-clock seconds and peak resident memory.
struct Outcome {
  int code = -1;
  double seconds = 0;
  long peak_kb = 0;
};

// Runs argv[0] (a path, or a name looked up on PATH) in `cwd` with stdin from `in` (none when
// empty) and stdout and stderr into `out`.
Outcome run_program(const std::vector<std::string>& argv, const fs::path& out, const fs::path& in = {},
                    const fs::path& cwd = {});
std::string read_text(const fs::path& p);
// The program's own folder (build/<preset>/bin).
fs::path program_folder();

// Where the runs happen and what they run against.
struct Setup {
  fs::path work;        // the demo databases
  fs::path out;         // each run's files, statements and replays (a short path: base names are short)
  fs::path zelk;        // the zelk program
  fs::path extension;   // the data layer's SQL functions for the sqlite3 shell
  fs::path config;      // an empty settings file: no user settings reach the runs
  std::string pg;       // a PostgreSQL connection (zelk_schema=NAME chooses the schema), or empty
  bool quick = false;   // checks only, no figures
};

// A measured report run: the procedure, its destination and its parameters.
struct Report {
  std::string id;         // "610R", "610R-Disco"
  std::string procedure;  // "WEL:ACU610R"
  std::string dest;       // "Archivo", "Disco", "MetaFile"
  std::vector<std::string> sets;
  std::string export_format = {};  // "EXCEL" or empty
};

// What a run of a report gave.
struct Ran {
  Outcome outcome;
  fs::path folder;      // its files
  fs::path base;        // --tmpfile
  fs::path statements;  // --sql-log
  std::string out;      // what zelk printed
  int pages = 0;        // the preview's page count
  bool completed = false;
  bool with_errors = false;  // ran to its end, an output not delivered (a refused export)
};

// Runs the report on `db` (a SQLite file or a connection string) into out/<id>[suffix].
Ran run_report(const Setup& s, const Report& r, const std::string& db, const std::string& suffix = {});
// The statements of a run replayed in the database's own shell, writing CSV. `rows` gets the CSV
// lines; the outcome's code is not 0 when the shell failed or wrote to its error output.
Outcome replay_sqlite(const Setup& s, const fs::path& db, const fs::path& statements, long& rows);
Outcome replay_psql(const Setup& s, const fs::path& statements, long& rows);
// The demo database at a scale, written once into the work folder (again when its indexes are
// not those the schema makes today).
std::optional<fs::path> demo_database(const Setup& s, int scale, std::string& why);

// The checks: empty when the output is right, else what is wrong. They read the database through
// the data layer, which points at `db` (configure_database).
bool configure_database(const std::string& db, std::string& why);
std::string check_line_file(const std::string& report_id, const fs::path& line_file);
std::string check_pdf(const fs::path& pdf, int pages);
std::string check_page_files(const fs::path& folder, const fs::path& base, int pages, long rows);
std::string check_excel(const fs::path& xlsx, long rows);
long line_count(const fs::path& p);

}  // namespace scale
