// What the host sets before the module starts: the user's folders, the settings, the database
// (the embedded demo database when nothing else is set) and the user context.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "rt/data/status.h"
#include "rt/settings.h"
#include "vord55/demo.h"

namespace host {

struct Setup {
  rt::UserPaths paths;
  std::filesystem::path settings_file;
  rt::Settings settings;
  bool settings_found = false;
  bool demo = false;        // the embedded demo database is in use
  std::string database;     // what the data layer was pointed at, for messages
  std::string user, group;  // the user context as set
};

// Reads the settings and sets folders, database and user context. False with `errors` when the
// module cannot run with them; `notes` tell what was done on the way (a demo database made).
bool prepare(const Options& o, Setup& out, std::vector<std::string>& errors, std::vector<std::string>& notes);

// The demo payroll and its users' rights ("admin" may run everything, "consulta" only to view),
// into a SQLite file or a PostgreSQL database (written to a SQLite file first and copied in one
// transaction, so a failure leaves the server's tables as they were).
rt::data::Status write_demo(rt::data::Kind kind, const std::string& target, int scale,
                            vord55::DemoStats* stats);

// Where `zelk demo-db` writes: its argument (a file or a connection string), else --db, else the
// database of the settings (a PostgreSQL one with the password of its password file).
bool demo_target(const Options& o, rt::data::Kind& kind, std::string& target, std::string& shown,
                 std::vector<std::string>& errors);

// "host:port/dbname" of a connection string for messages (never the password).
std::string server_shown(const std::string& conninfo);

// The default user of the demo database when nothing names one.
inline constexpr const char* kDemoUser = "admin";
// The company of the demo database's structure (GLO:CIAUSR when the settings name none).
inline constexpr const char* kDemoCompany = "01";
inline constexpr const char* kDefaultApplication = "ZELK";

}  // namespace host
