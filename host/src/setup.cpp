#include "setup.h"

#include "kep55/kep55.h"
#include "kep55/rights.h"
#include "rt/data/backend.h"
#include "rt/data/connection.h"
#include "rt/paths.h"
#include "rt/text.h"
#include "vord55/globals.h"

namespace host {

namespace {

bool is_connection_string(const std::string& db) {
  return db.rfind("postgres://", 0) == 0 || db.rfind("postgresql://", 0) == 0 ||
         db.find('=') != std::string::npos;
}

// A value in a connection string: quoted, with quotes and backslashes escaped.
std::string conninfo_value(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

}  // namespace

rt::data::Status write_demo(const std::string& path, int scale, vord55::DemoStats* stats) {
  rt::data::Status st = vord55::write_demo_database(path, scale, stats);
  if (!st.ok()) return st;
  auto conn = rt::data::open_connection({rt::data::Kind::SQLite, path, {}}, st);
  if (!conn) return st;
  st = kep55::create_tables(*conn);
  if (st.ok()) st = kep55::write_demo_rights(*conn);
  return st;
}

bool prepare(const Options& o, Setup& out, std::vector<std::string>& errors,
             std::vector<std::string>& notes) {
  out.paths = rt::user_paths_from_environment();
  out.settings_file = o.config.empty() ? rt::Settings::default_file(out.paths) : rt::expand_home(o.config);
  if (!o.config.empty() && !std::filesystem::exists(out.settings_file)) {
    errors.push_back("no existe el archivo de configuración " + out.settings_file.string());
    return false;
  }
  rt::SettingsResult read = rt::load_settings(out.settings_file, out.paths);
  for (auto& w : read.warnings) notes.push_back(out.settings_file.string() + ": " + w);
  if (!read.ok()) {
    for (auto& e : read.errors) errors.push_back(out.settings_file.string() + ": " + e);
    return false;
  }
  out.settings = read.settings;
  out.settings_found = read.file_found;
  if (!out.settings.output.folder.empty()) out.paths.output = out.settings.output.folder;
  rt::set_user_paths(out.paths);
  kep55::set_settings_file(out.settings_file);

  // The database: --db, else the settings, else the demo database in the data folder.
  rt::data::Kind kind = out.settings.database.kind == rt::DatabaseKind::PostgreSQL
                            ? rt::data::Kind::PostgreSQL
                            : rt::data::Kind::SQLite;
  std::string target;
  if (!o.db.empty()) {
    kind = is_connection_string(o.db) ? rt::data::Kind::PostgreSQL : rt::data::Kind::SQLite;
    target =
        kind == rt::data::Kind::SQLite ? std::filesystem::absolute(rt::expand_home(o.db)).string() : o.db;
  } else if (kind == rt::data::Kind::SQLite) {
    target = out.settings.database.path.string();
    out.demo = out.settings.database.path == out.paths.data / "zelk.db";
  } else {
    target = out.settings.database.connection;
    if (!out.settings.database.password_file.empty()) {
      rt::SecretRead secret = rt::read_password_file(out.settings.database.password_file);
      if (!secret.ok) {
        errors.push_back(secret.error);
        return false;
      }
      target += " password=" + conninfo_value(secret.value);
    }
  }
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
    rt::data::Status st = write_demo(target, 1, &stats);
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
  rt::data::Status st;
  if (!rt::data::thread_connection(st)) {
    errors.push_back("no se puede abrir la base de datos: " + st.message());
    return false;
  }
  out.database = kind == rt::data::Kind::SQLite ? target : "PostgreSQL";

  // The user context.
  const rt::UserSettings& u = out.settings.user;
  out.user = !o.user.empty() ? o.user : (out.demo && !out.settings_found) ? kDemoUser : u.user;
  std::string application = u.application.empty() ? kDefaultApplication : u.application;
  out.group = o.user.empty() ? u.group : std::string();
  if (out.group.empty()) {
    if (rt::data::Status g = kep55::user_group(out.user, out.group); !g.ok())
      notes.push_back("no se pudo leer el grupo del usuario " + out.user + ": " + g.message());
  }
  kep55::KEP_USUARIO = out.user;
  kep55::KEP_APLICACION = application;
  kep55::KEP_GRUPO = out.group;
  kep55::KEP_COMPANIA = u.company;
  kep55::KEP_CNFOPCION = u.cnfopcion;
  vord55::GLO_EMPRESA =
      u.company_name.empty() ? (out.demo ? "Empresa de Demostración S.A." : u.company) : u.company_name;
  vord55::GLO_USUARIO = out.user;
  rt::data::close_thread_connection();
  return true;
}

}  // namespace host
