// The command line of the zelk program.
//
//   zelk                                  the reports menu on the Display
//   zelk run NAME [options]               one procedure on the headless Display, in batch
//   zelk open NAME                        an exported window, list or form in the browser
//   zelk list                             every procedure of the module
//   zelk demo-db [DB] [--scale N]         writes the demo database (file, connection, --db or settings)
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct Options {
  std::string command;   // "run", "open", "list", "demo-db", "help"
  std::string name;      // run: the procedure; demo-db: the database file or connection string
  std::string argument;  // --arg: the procedure's STRING argument
  std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE, in order
  std::string dest;           // --dest, spelled as the destination dialog offers it
  std::string tmpfile;        // --tmpfile BASE
  std::string export_format;  // --export, upper-cased
  bool print = false;         // --print: the preview is answered with "print"
  std::string script;         // --script FILE: a headless script (JSON) for the windows
  std::string db;             // --db: a SQLite file or a PostgreSQL connection string
  std::string user;           // --user
  std::string config;         // --config: the settings file instead of the user's zelk.conf
  std::string library;        // --library: libzelk.so to load instead of the one beside the program
  int scale = 1;              // demo-db --scale
  long timeout_s = 600;       // --timeout: how long a batch run may take
  bool verbose = false;       // -v: every happening on the Display
  std::string sql_log;        // --sql-log FILE: each statement the procedure runs, one a line, ended by ";"
};

struct Parsed {
  Options options;
  std::string error;  // empty when the command line is usable
};

Parsed parse_options(const std::vector<std::string>& args);
std::string usage();

// "Pantalla", "Impresora", "Disco", "Archivo", "MetaFile" or "Email" as the dialog spells it;
// nullopt for any other text (compared without regard to case).
std::optional<std::string> destination_name(const std::string& text);

}  // namespace host
