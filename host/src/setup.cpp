/*
 * Turns the command-line options and the settings file into the process-wide state a run needs:
 * folders, the data layer's database and the user context. prepare works through these in order
 * and gives up at the first step that fails, because later steps use earlier ones: the folders
 * locate the demo database, and the database must be open before the user's group is looked up.
 * The choice of a database, from a command-line string or from the settings, is shared with
 * demo_target. write_demo fills a SQLite file directly and a PostgreSQL server by way of a
 * temporary file.
 */
#include "setup.h"

#include <stdlib.h>

#include <chrono>
#include <thread>

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "rt/data/backend.h"
#include "rt/data/connection.h"
#include "rt/paths.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "vord55/globals.h"
#include "web_host.h"

namespace host {

namespace {

// An equals sign anywhere decides for PostgreSQL, so "host=db1" is a connection and "pay.db" a
// file; a path that contains one is taken as a connection too.
bool is_connection_string(const std::string& db) {
  return db.rfind("postgres://", 0) == 0 || db.rfind("postgresql://", 0) == 0 ||
         db.find('=') != std::string::npos;
}

// A value in a connection string: quoted, with quotes and backslashes escaped.
std::string conninfo_value(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    // So a'b comes out as 'a\'b'.
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

rt::data::Status write_demo(rt::data::Kind kind, const std::string& target, int scale,
                            vord55::DemoStats* stats) {
  std::string path = target;
  std::filesystem::path tmp_dir;
  if (kind == rt::data::Kind::PostgreSQL) {
    // mkdtemp writes the real name over the X characters, so the template has to be a modifiable
    // string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelk-demo-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
      return rt::data::Status::error(rt::data::kFileSystemError, "no se pudo crear una carpeta temporal");
    tmp_dir = tmpl;
    path = (tmp_dir / "demo.db").string();
  }
  rt::data::Status st = vord55::write_demo_database(path, scale, stats);
  if (st.ok()) {
    // conn goes out of scope with this block, before copy_database reads the same file.
    auto conn = rt::data::open_connection({rt::data::Kind::SQLite, path, {}}, st);
    if (conn) st = kep55::create_tables(*conn);
    if (st.ok()) st = kep55::write_demo_rights(*conn);
  }
  if (st.ok() && kind == rt::data::Kind::PostgreSQL) {
    auto start = std::chrono::steady_clock::now();
    std::uint64_t rows = 0;
    st = vord55::copy_database(path, {kind, target, {}}, &rows);
    if (stats)
      stats->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // tmp_dir is set only for PostgreSQL, so a SQLite target is not removed here. This runs after a
  // failure too, and the error_code form of remove_all keeps a failed clean-up from throwing and
  // hiding st.
  if (!tmp_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tmp_dir, ec);
  }
  return st;
}

// Reads key=value pairs, each value ending at the next space, and picks out host, port and dbname:
// "host=db1 port=5433 dbname=pay" gives "PostgreSQL db1:5433/pay". A URL without an equals sign
// leaves the loop at once and gives plain "PostgreSQL".
std::string server_shown(const std::string& conninfo) {
  std::string host, port, db;
  for (std::size_t i = 0; i < conninfo.size();) {
    std::size_t eq = conninfo.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = rt::clip(rt::trim_left(conninfo.substr(i, eq - i)));
    std::size_t end = conninfo.find(' ', eq + 1);
    std::string value = conninfo.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
    if (key == "host") host = value;
    if (key == "port") port = ":" + value;
    if (key == "dbname") db = value;
    if (end == std::string::npos) break;
    i = end + 1;
  }
  if (host.empty() && db.empty()) return "PostgreSQL";
  return "PostgreSQL " + host + port + "/" + db;
}

namespace {

// The settings' database as the data layer takes it; a PostgreSQL password is read from its file.
bool settings_database(const rt::Settings& settings, rt::data::Kind& kind, std::string& target,
                       std::vector<std::string>& errors) {
  if (settings.database.kind != rt::DatabaseKind::PostgreSQL) {
    kind = rt::data::Kind::SQLite;
    target = settings.database.path.string();
    return true;
  }
  kind = rt::data::Kind::PostgreSQL;
  target = settings.database.connection;
  if (!settings.database.password_file.empty()) {
    rt::SecretRead secret = rt::read_password_file(settings.database.password_file);
    if (!secret.ok) {
      errors.push_back(secret.error);
      return false;
    }
    // The leading space starts a new pair, and the quoting keeps a password with spaces in one
    // value.
    target += " password=" + conninfo_value(secret.value);
  }
  return true;
}

void command_line_database(const std::string& db, rt::data::Kind& kind, std::string& target) {
  kind = is_connection_string(db) ? rt::data::Kind::PostgreSQL : rt::data::Kind::SQLite;
  // The home folder is expanded before the path is made absolute; the other way round, "~/a.db"
  // would end up under the current folder.
  target = kind == rt::data::Kind::SQLite ? std::filesystem::absolute(rt::expand_home(db)).string() : db;
}

}  // namespace

bool demo_target(const Options& o, rt::data::Kind& kind, std::string& target, std::string& shown,
                 std::vector<std::string>& errors) {
  const std::string& given = !o.name.empty() ? o.name : o.db;
  if (!given.empty()) {
    command_line_database(given, kind, target);
  } else {
    rt::UserPaths paths = rt::user_paths_from_environment();
    auto file = o.config.empty() ? rt::Settings::default_file(paths) : rt::expand_home(o.config);
    rt::SettingsResult read = rt::load_settings(file, paths);
    if (!read.ok()) {
      for (auto& e : read.errors) errors.push_back(file.string() + ": " + e);
      return false;
    }
    // A missing settings file is an error here, unlike in prepare, which can fall back on the demo
    // database: with no argument and no --db, only the file can name a target.
    if (!read.file_found) {
      errors.push_back("demo-db necesita un archivo, una conexión PostgreSQL o un [database] en " +
                       file.string());
      return false;
    }
    if (!settings_database(read.settings, kind, target, errors)) return false;
  }
  shown = kind == rt::data::Kind::SQLite ? target : server_shown(target);
  return true;
}

bool prepare(const Options& o, Setup& out, std::vector<std::string>& errors,
             std::vector<std::string>& notes) {
  out.paths = rt::user_paths_from_environment();
  out.settings_file = o.config.empty() ? rt::Settings::default_file(out.paths) : rt::expand_home(o.config);
  // Only a file named in the options must exist; a missing default file is left to load_settings
  // and shows up in file_found.
  if (!o.config.empty() && !std::filesystem::exists(out.settings_file)) {
    errors.push_back("no existe el archivo de configuración " + out.settings_file.string());
    return false;
  }
  rt::SettingsResult read = rt::load_settings(out.settings_file, out.paths);
  // Warnings are passed on before the error check, so notes has them even when the settings are
  // refused.
  for (auto& w : read.warnings) notes.push_back(out.settings_file.string() + ": " + w);
  if (!read.ok()) {
    for (auto& e : read.errors) errors.push_back(out.settings_file.string() + ": " + e);
    return false;
  }
  out.settings = read.settings;
  out.settings_found = read.file_found;
  // Has to come before set_user_paths, which must get the paths with this override in place.
  if (!out.settings.output.folder.empty()) out.paths.output = out.settings.output.folder;
  rt::set_user_paths(out.paths);
  kep55::set_settings_file(out.settings_file);
  if (!apply_web_host_settings(out, errors)) return false;

  // The database: --db, else the settings, else the demo database in the data folder.
  rt::data::Kind kind = rt::data::Kind::SQLite;
  std::string target;
  if (!o.db.empty()) {
    command_line_database(o.db, kind, target);
  } else {
    if (!settings_database(out.settings, kind, target, errors)) return false;
    // The demo is in use when the settings point at zelk.db in the data folder. A database from
    // --db leaves the flag false, even for that same file, so if it is missing the run stops below
    // and nothing is created.
    out.demo = kind == rt::data::Kind::SQLite && out.settings.database.path == out.paths.data / "zelk.db";
  }
  if (out.demo && out.settings_found)
    notes.push_back(out.settings_file.string() + ": se usa la base de datos de demostración " + target);
  if (kind == rt::data::Kind::SQLite && !std::filesystem::exists(target)) {
    if (!out.demo) {
      errors.push_back("no existe la base de datos " + target);
      return false;
    }
    std::string why;
    if (!rt::ensure_private_dir(out.paths.data, &why)) {
      errors.push_back(why);
      return false;
    }
    vord55::DemoStats stats;
    rt::data::Status st = write_demo(rt::data::Kind::SQLite, target, 1, &stats);
    if (!st.ok()) {
      errors.push_back("no se pudo crear la base de datos de demostración " + target + ": " + st.message());
      return false;
    }
    notes.push_back("base de datos de demostración creada en " + target + " (" +
                    std::to_string(stats.employees) + " empleados)");
  }
  std::vector<rt::data::AttachedDatabase> attached;
  for (auto& [name, where] : out.settings.databases()) attached.push_back({name, where});
  if (rt::data::Status st = rt::data::configure(kind, target, attached); !st.ok()) {
    errors.push_back("la base de datos no se puede usar: " + st.message());
    return false;
  }
  // Opening a connection now, once configure has set the target, makes an unreachable database
  // fail here and not in the middle of a report.
  rt::data::Status st;
  if (!rt::data::thread_connection(st)) {
    errors.push_back("no se puede abrir la base de datos: " + st.message());
    return false;
  }
  out.database = kind == rt::data::Kind::SQLite ? target : server_shown(target);

  // The user context.
  const rt::UserSettings& u = out.settings.user;
  // Order of precedence: the user from the options, then "admin" when the demo runs without a
  // settings file, then the settings' user.
  out.user = !o.user.empty() ? o.user : (out.demo && !out.settings_found) ? kDemoUser : u.user;
  std::string application = u.application.empty() ? kDefaultApplication : u.application;
  // The settings' group goes with the settings' user, so a user from the options drops it and the
  // group is looked up instead. A failed lookup is only a note; the run continues.
  out.group = o.user.empty() ? u.group : std::string();
  if (out.group.empty()) {
    if (rt::data::Status g = kep55::user_group(out.user, out.group); !g.ok())
      notes.push_back("no se pudo leer el grupo del usuario " + out.user + ": " + g.message());
  }
  kep55::KEP_USUARIO = out.user;
  kep55::KEP_APLICACION = application;
  kep55::KEP_GRUPO = out.group;
  kep55::KEP_COMPANIA = u.company;
  // The company part of a per-company code (DTX:CIA); the demo's one company is "01".
  vord55::GLO_CIAUSR = !u.company.empty() ? u.company : out.demo ? std::string(kDemoCompany) : std::string();
  kep55::KEP_CNFOPCION = u.cnfopcion;
  vord55::GLO_EMPRESA =
      u.company_name.empty() ? (out.demo ? "Empresa de Demostración S.A." : u.company) : u.company_name;
  vord55::GLO_USUARIO = out.user;
  // The company level of a structured employer: blank unless the settings name one.
  vord55::GLO_TRCINDICECIA = u.company_level;
  vord55::GLO_ACTIVAEMPRESTRUC = u.company_structure;
  rt::data::close_thread_connection();
  // A server that is down or goes away stops the procedure that found it: the stop shows the
  // message naming the server, the report ends without completing; the host goes on.
  rt::data::set_server_lost_handler([main = std::this_thread::get_id()](const rt::data::Status& st) {
    // main is the thread that called prepare: there the handler returns without throwing, while on
    // another thread RuntimeStop unwinds the procedure.
    if (std::this_thread::get_id() != main) throw rt::RuntimeStop(st.code, st.message());
  });
  return true;
}

}  // namespace host
