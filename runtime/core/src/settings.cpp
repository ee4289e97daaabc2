/*
 * Loads zelk.conf over a set of defaults and reads password files that only their owner may open.
 * load_settings collects problems as it goes instead of stopping at the first: unknown names
 * become warnings, bad values become errors, and the settings are returned either way, so a caller
 * has to look at the error list before relying on them. Passwords are refused inside the settings
 * file itself, which may only name a password file; its contents are fetched separately by
 * read_password_file.
 */
#include "rt/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rt/number.h"
#include "rt/text.h"
#include "settings_text.h"

namespace rt {
namespace fs = std::filesystem;

namespace {

std::string login_name() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* out = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_name)
    return out->pw_name;
  return {};
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Whether the mode and owner of an open or named file let only this user at it.
bool owner_only(const struct stat& st, std::string* why) {
  auto no = [&](std::string r) {
    if (why) *why = std::move(r);
    return false;
  };
  if (!S_ISREG(st.st_mode)) return no("no es un archivo normal");
  if (st.st_uid != geteuid()) return no("pertenece a otro usuario");
  // Any group or other permission bit refuses the file: 0640 leaves 040 under the mask, while 0600
  // and 0400 leave 0.
  if ((st.st_mode & 077) != 0) return no("otros usuarios pueden leerlo (permisos deben ser 0600 o 0400)");
  if ((st.st_mode & 0400) == 0) return no("el propietario no puede leerlo");
  return true;
}

// A connection string that carries a password: keyword form "password=..." or URI user:pass@.
bool holds_password(std::string_view conn) {
  std::string l = lower_ascii(conn);
  for (std::size_t at = l.find("password"); at != l.npos; at = l.find("password", at + 1)) {
    // 8 is the length of "password"; blanks may stand between it and the equals sign.
    std::size_t i = at + 8;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    // The match must begin a word and be followed by "=", so "password = x" counts but
    // "password_file=x" does not.
    bool starts_word =
        at == 0 || l[at - 1] == ' ' || l[at - 1] == '\t' || l[at - 1] == '?' || l[at - 1] == '&';
    if (starts_word && i < l.size() && l[i] == '=') return true;
  }
  std::size_t scheme = l.find("://");
  if (scheme != l.npos) {
    std::size_t start = scheme + 3;
    std::size_t at = l.find('@', start);
    std::size_t slash = l.find('/', start);
    if (at != l.npos && (slash == l.npos || at < slash) && l.substr(start, at - start).find(':') != l.npos)
      return true;
  }
  return false;
}

// Applies the same rules to every key load_settings asks for and turns problems into lines of the
// result's error list. It keeps references to the parsed text and the result, so both must outlive
// it.
class Reader {
 public:
  Reader(detail::SettingsText& ini, fs::path base, SettingsResult& out) : ini_(ini), base_(std::move(base)), out_(out) {}

  std::optional<std::string> get(const char* section, const char* key) {
    auto v = ini_.find(section, key);
    // A key with nothing after it counts as unset, so the caller's default applies.
    if (v && v->empty()) return std::nullopt;
    return v;
  }
  fs::path path(const char* section, const char* key, fs::path def) {
    auto v = get(section, key);
    if (!v) return def;
    fs::path p = expand_home(*v);
    // Relative paths start from the settings file's directory, not the working directory. The
    // default is returned untouched above.
    return p.is_absolute() ? p : base_ / p;
  }
  void error(const std::string& section, const std::string& key, const std::string& what) {
    out_.errors.push_back("zelk.conf [" + section + "] " + key + ": " + what);
  }
  void secret_file(const char* section, const fs::path& file) {
    // An empty path means no password file was named, which is not an error.
    if (file.empty()) return;
    std::string why;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      error(section, "password-file", file.string() + ": " + std::strerror(errno));
    } else if (!owner_only(st, &why)) {
      error(section, "password-file", file.string() + ": " + why);
    }
  }
  void refuse_inline_password(const char* section) {
    // Asks ini_ directly rather than get(), so a password key with an empty value is refused too.
    if (ini_.find(section, "password"))
      error(section, "password",
            "no se admite una contraseña en zelk.conf; escríbala en un archivo que solo usted pueda leer "
            "(permisos 0600) y nómbrelo en password-file");
  }

 private:
  detail::SettingsText& ini_;
  fs::path base_;
  SettingsResult& out_;
};

const std::map<std::string, std::vector<std::string>>& known_keys() {
  // An empty list marks a section whose keys are free, as database names are. "password" is listed
  // so that it gets the error from refuse_inline_password without an unknown-key warning as well.
  static const std::map<std::string, std::vector<std::string>> k{
      {"DATABASE", {"kind", "path", "connection", "password-file", "password"}},
      {"USER", {"user", "application", "group", "company", "cnfopcion", "company-name", "company-level",
                "company-structure"}},
      {"OUTPUT", {"folder", "web-folder", "run-log"}},
      {"MAIL", {"server", "port", "starttls", "sender", "recipients", "user", "password-file", "password"}},
      {"DATABASES", {}},
  };
  return k;
}

}  // namespace

bool is_plain_name(std::string_view s) {
  // A leading digit is refused: "ventas_2" passes, "2ventas" does not. The loop compares bytes, so
  // accented letters fail too.
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

Settings Settings::defaults(const UserPaths& paths) {
  Settings s;
  s.database.path = paths.data / "zelk.db";
  s.output.folder = paths.output;
  s.user.user = login_name();
  return s;
}

fs::path Settings::default_file(const UserPaths& paths) {
  return paths.config / "zelk.conf";
}

std::optional<std::string> Settings::database_target(std::string_view name) const {
  // The key is folded to upper case just as allow_database stores it; a lookup that skipped this
  // would miss.
  auto it = databases_.find(upper(clip(trim_left(name))));
  if (it == databases_.end()) return std::nullopt;
  return it->second;
}

bool Settings::allow_database(std::string_view name, std::string target) {
  if (!is_plain_name(name)) return false;
  // Allowing a name again, in any case, replaces its earlier target.
  databases_[upper(name)] = std::move(target);
  return true;
}

SettingsResult load_settings(const fs::path& file, const UserPaths& paths) {
  SettingsResult out;
  out.settings = Settings::defaults(paths);
  std::error_code ec;
  // Made absolute so that parent_path() below gives a real base directory even when the file is
  // passed as a bare name.
  fs::path conf = fs::absolute(file, ec);
  if (ec) conf = file;
  // A file that does not exist is no error: the defaults are returned with file_found still false.
  // ec is set only when its existence could not be determined.
  if (!fs::exists(conf, ec)) {
    if (ec) out.errors.push_back(conf.string() + ": " + ec.message());
    return out;
  }
  out.file_found = true;
  detail::SettingsText ini;
  if (std::string why; !ini.load(conf, why)) {
    out.errors.push_back(why);
    return out;
  }
  Reader r(ini, conf.parent_path(), out);
  Settings& s = out.settings;

  for (auto& section : ini.sections()) {
    auto known = known_keys().find(upper(section));
    if (known == known_keys().end()) {
      out.warnings.push_back("zelk.conf: sección desconocida [" + section + "]");
      continue;
    }
    if (known->second.empty()) continue;
    for (auto& key : ini.keys(section)) {
      bool ok = false;
      for (auto& k : known->second) ok = ok || equal_nocase(k, key);
      if (!ok) out.warnings.push_back("zelk.conf [" + section + "]: clave desconocida " + key);
    }
  }

  // [database]
  const std::size_t errors_before_database = out.errors.size();
  // An unrecognized kind is reported and the default kind stays, so the checks below still run
  // against a definite value.
  if (auto kind = r.get("database", "kind")) {
    std::string k = lower_ascii(*kind);
    if (k == "sqlite")
      s.database.kind = DatabaseKind::SQLite;
    else if (k == "postgresql" || k == "postgres")
      s.database.kind = DatabaseKind::PostgreSQL;
    else
      r.error("database", "kind", "\"" + *kind + "\" no es sqlite ni postgresql");
  }
  s.database.path = r.path("database", "path", s.database.path);
  s.database.connection = r.get("database", "connection").value_or("");
  s.database.password_file = r.path("database", "password-file", {});
  r.refuse_inline_password("database");
  if (holds_password(s.database.connection))
    r.error("database", "connection",
            "la cadena de conexión lleva una contraseña; escríbala en un archivo que solo usted pueda leer "
            "y nómbrelo en password-file");
  if (s.database.kind == DatabaseKind::PostgreSQL && s.database.connection.empty())
    r.error("database", "connection", "falta la cadena de conexión de postgresql");
  r.secret_file("database", s.database.password_file);
  // A [database] that names none would run on the demo database without a word.
  bool database_section = false;
  for (auto& section : ini.sections()) database_section = database_section || equal_nocase(section, "database");
  // Comparing the error count keeps this complaint for a section that is otherwise in order; one
  // that already failed, say on its kind, is not reported a second time.
  if (database_section && out.errors.size() == errors_before_database && !r.get("database", "path") &&
      !r.get("database", "connection"))
    r.error("database", "path", "la sección [database] no nombra ninguna base de datos (path o connection)");

  // [user]
  UserSettings& u = s.user;
  // The login name from the defaults survives when the key is unset; the other user fields fall
  // back to empty.
  u.user = r.get("user", "user").value_or(u.user);
  u.application = r.get("user", "application").value_or("");
  u.group = r.get("user", "group").value_or("");
  u.company = r.get("user", "company").value_or("");
  u.cnfopcion = r.get("user", "cnfopcion").value_or("");
  u.company_name = r.get("user", "company-name").value_or("");
  u.company_level = r.get("user", "company-level").value_or("");
  u.company_structure = r.get("user", "company-structure").value_or("");

  // [output]
  s.output.folder = r.path("output", "folder", s.output.folder);
  s.output.web_folder = r.path("output", "web-folder", {});
  s.output.run_log = r.path("output", "run-log", {});

  // [mail]
  MailSettings& m = s.mail;
  m.server = r.get("mail", "server").value_or("");
  if (auto port = r.get("mail", "port")) {
    auto n = parse_number(*port);
    // The last test rejects fractions: 25.5 is within range, but the cast gives 25, which differs.
    if (!n || *n < 1 || *n > 65535 || *n != static_cast<double>(static_cast<int>(*n)))
      r.error("mail", "port", "\"" + *port + "\" no es un puerto (1 a 65535)");
    else
      m.port = static_cast<int>(*n);
  }
  if (auto tls = r.get("mail", "starttls")) {
    std::string t = lower_ascii(*tls);
    if (t == "yes" || t == "true" || t == "on" || t == "1" || t == "si" || t == "sí")
      m.starttls = true;
    else if (t == "no" || t == "false" || t == "off" || t == "0")
      m.starttls = false;
    else
      r.error("mail", "starttls", "\"" + *tls + "\" no es yes ni no");
  }
  m.sender = r.get("mail", "sender").value_or("");
  if (auto list = r.get("mail", "recipients")) {
    std::size_t start = 0;
    // Splits on commas and semicolons and skips blank pieces: "ana, ;luis" yields "ana" and
    // "luis". The last piece ends at size(), which puts start at size() + 1 and ends the loop.
    while (start <= list->size()) {
      std::size_t end = list->find_first_of(",;", start);
      if (end == std::string::npos) end = list->size();
      std::string one = clip(trim_left(list->substr(start, end - start)));
      if (!one.empty()) m.recipients.push_back(one);
      start = end + 1;
    }
  }
  m.user = r.get("mail", "user").value_or("");
  m.password_file = r.path("mail", "password-file", {});
  r.refuse_inline_password("mail");
  r.secret_file("mail", m.password_file);

  // [databases]
  for (auto& name : ini.keys("databases")) {
    std::string target = ini.read("databases", name);
    if (!is_plain_name(name)) {
      r.error("databases", name, "no es un nombre válido (letras, dígitos y _, sin dígito al comienzo)");
      continue;
    }
    if (target.empty()) {
      r.error("databases", name, "falta el archivo o esquema");
      continue;
    }
    // The target is a schema name under PostgreSQL and a file path otherwise, so the database kind
    // must be settled before this loop runs.
    if (s.database.kind == DatabaseKind::PostgreSQL) {
      if (!is_plain_name(target)) {
        r.error("databases", name, "\"" + target + "\" no es un nombre de esquema válido");
        continue;
      }
    } else {
      fs::path p = expand_home(target);
      target = (p.is_absolute() ? p : conf.parent_path() / p).string();
    }
    s.allow_database(name, target);
  }
  return out;
}

// Checks a file by name without opening it. stat follows symbolic links, so the mode and owner
// judged are those of the target; why may be null.
bool readable_only_by_owner(const fs::path& file, std::string* why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  return owner_only(st, why);
}

// Opens the file first and checks the open descriptor, so the file that passed the check is the
// one that gets read, even if the name is pointed elsewhere meanwhile.
SecretRead read_password_file(const fs::path& file) {
  SecretRead r;
  // Not blocking: a FIFO named as the password file must not hang the program.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.error = file.string() + ": " + std::strerror(errno);
    return r;
  }
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0 || !owner_only(st, &why)) {
    ::close(fd);
    r.error = file.string() + ": " + (why.empty() ? std::strerror(errno) : why);
    return r;
  }
  std::string all;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data arrived; try again.
      if (errno == EINTR) continue;
      r.error = file.string() + ": " + std::strerror(errno);
      ::close(fd);
      return r;
    }
    all.append(buf, static_cast<std::size_t>(n));
    if (all.size() > 65536) break;  // a password file, not a document
  }
  ::close(fd);
  std::size_t nl = all.find('\n');
  // Only the first line is the password. Without a newline nl is npos and the whole text is taken;
  // blanks are kept.
  r.value = all.substr(0, nl);
  // Drops the carriage return of a CRLF line ending, which would otherwise become part of the
  // password.
  if (!r.value.empty() && r.value.back() == '\r') r.value.pop_back();
  // An empty file also succeeds, with an empty value.
  r.ok = true;
  return r;
}

}  // namespace rt
