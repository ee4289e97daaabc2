// The settings file zelk.conf in the user's configuration folder, INI format:
//
//   [database]
//   kind = sqlite                     ; sqlite (default) or postgresql
//   path = ~/datos/nomina.db          ; sqlite; default <data folder>/zelk.db
//   connection = host=db1 dbname=nomina user=clerk   ; postgresql, without a password
//   password-file = ~/.config/zelk/db.pass           ; postgresql; readable only by the user
//   [user]
//   user = ... ; application = ... ; group = ... ; company = ... ; cnfopcion = ... ; company-name = ...
//   company-level = Sucursal          ; the classification that names the company of a structured employer
//   company-structure = S             ; not blank: the employer is structured (company-level takes part)
//   [output]
//   folder = ~/informes               ; default ~/zelk-output
//   web-folder = ~/informes/web       ; the web host's result files; default <folder>/web/
//   run-log = ~/informes/RRU.TXT      ; the run log; default <folder>/RRU.TXT
//   [mail]
//   server = smtp.example.com ; port = 587 ; starttls = yes ; sender = ... ; recipients = a@x, b@y
//   user = ... ; password-file = ~/.config/zelk/mail.pass
//   [databases]
//   HISTORICO = ~/datos/historico.db  ; the names that db..TABLE may use: a file (sqlite) or a schema
//
// Relative paths are taken from the folder of zelk.conf, "~/" from the home folder. A password is
// never written in zelk.conf itself: it lives in its own file that only the user may read.
// The host reads the settings and passes them on; the library reads no environment.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/paths.h"

namespace rt {

enum class DatabaseKind { SQLite, PostgreSQL };

struct DatabaseSettings {
  DatabaseKind kind = DatabaseKind::SQLite;
  std::filesystem::path path;           // sqlite file
  std::string connection;               // postgresql connection string (no password in it)
  std::filesystem::path password_file;  // postgresql password, empty when none
};

struct UserSettings {
  std::string user;  // default: the login name
  std::string application;
  std::string group;
  std::string company;
  std::string cnfopcion;
  std::string company_name;
  std::string company_level;      // GLO:TRCINDICECIA
  std::string company_structure;  // GLO:ACTIVAEMPRESTRUC
};

struct OutputSettings {
  std::filesystem::path folder;
  std::filesystem::path web_folder;  // empty: <folder>/web
  std::filesystem::path run_log;     // empty: <folder>/RRU.TXT
};

struct MailSettings {
  std::string server;  // empty: no mail is sent
  int port = 587;
  bool starttls = true;
  std::string sender;
  std::vector<std::string> recipients;
  std::string user;
  std::filesystem::path password_file;
  bool configured() const { return !server.empty(); }
};

class Settings {
 public:
  DatabaseSettings database;
  UserSettings user;
  OutputSettings output;
  MailSettings mail;

  // Defaults for the user's folders: sqlite in <data>/zelk.db, output in <output>.
  static Settings defaults(const UserPaths& paths);
  // <config>/zelk.conf
  static std::filesystem::path default_file(const UserPaths& paths);

  // What db..TABLE may refer to by `name` (any case): a file or schema; nullopt when not allowed.
  std::optional<std::string> database_target(std::string_view name) const;
  const std::map<std::string, std::string>& databases() const { return databases_; }
  // Adds an allowed name; false when it is not a plain name (letters, digits, "_", no digit first).
  bool allow_database(std::string_view name, std::string target);

 private:
  std::map<std::string, std::string> databases_;  // upper-cased name -> target
};

struct SettingsResult {
  Settings settings;
  bool file_found = false;
  std::vector<std::string> errors;    // the settings are not usable as they are
  std::vector<std::string> warnings;  // unknown sections or keys, left out
  bool ok() const { return errors.empty(); }
};

// Reads zelk.conf; a missing file gives the defaults.
SettingsResult load_settings(const std::filesystem::path& file, const UserPaths& paths);

// A plain SQL name: letters, digits and "_", not starting with a digit.
bool is_plain_name(std::string_view s);

// Whether the file is a regular file owned by this user that no one else may read or write (mode
// 0600 or 0400). `why` gets the reason when it is not.
bool readable_only_by_owner(const std::filesystem::path& file, std::string* why = nullptr);

struct SecretRead {
  bool ok = false;
  std::string value;  // the first line, without its line end
  std::string error;
};
// Reads a password file, refusing one that others may read or that is not the user's. The check
// is made on the opened file, so it cannot be swapped in between.
SecretRead read_password_file(const std::filesystem::path& file);

}  // namespace rt
