/*
 * Turns the text of a settings file into two lists, the section names and the entries, which the
 * lookups then scan. load opens and checks the file, gathers its bytes up to a limit and hands
 * them to parse, which empties both lists and goes line by line until the end or the first bad
 * line. Callers must heed the returned bool: after a refusal the lists hold whatever came before
 * the bad line, and after a load that never reached parse they hold what they held earlier.
 */
#include "settings_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rt/text.h"

namespace rt::detail {

namespace {

// A settings file, not a document: anything larger is not one.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// Cleans the bytes before cutting, so that an error message quotes whole characters: 40 characters
// appear in full, 41 become the first 40 and "...".
std::string shown(std::string_view line) {
  std::string s = sanitize_utf8(line);
  return char_count(s) > 40 ? cut(s, 40) + "..." : s;
}

// Expects trimmed text. An empty text counts as a comment, which lets the same test judge both a
// line and what follows a "]".
bool is_comment(std::string_view t) {
  return t.empty() || t[0] == ';' || t[0] == '#';
}

}  // namespace

bool SettingsText::load(const std::filesystem::path& file, std::string& error) {
  // Not blocking: a FIFO in the settings' place must not hang the program.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::string("no se puede leer el archivo (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  // The check is made on the open descriptor, not the path, so it concerns the very file that is
  // read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = S_ISDIR(st.st_mode) ? "es una carpeta, no un archivo de configuración"
                                : "no es un archivo normal (un FIFO, un dispositivo...)";
    return false;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The message is built before close, which may change errno.
      error = std::string("no se puede leer el archivo (") + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
    // Checked after each piece, so the text outgrows the limit by at most one buffer; exactly 1
    // MiB is still accepted.
    if (text.size() > kMaxSettingsBytes) {
      ::close(fd);
      error = "es demasiado grande para un archivo de configuración (más de 1 MiB)";
      return false;
    }
  }
  ::close(fd);
  return parse(text, error);
}

bool SettingsText::parse(std::string_view text, std::string& error) {
  sections_.clear();
  entries_.clear();
  // A byte order mark left in place would hide a "[" at the start of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string section;
  bool in_section = false;
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = text.substr(start, nl - start);
    // Steps over the newline. "a\n" ends with start at 2, its size, so a final newline adds no
    // extra empty line.
    start = nl + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    auto fail = [&](const std::string& what) {
      error = "línea " + std::to_string(number) + ": " + what;
      return false;
    };
    // Bytes that decode rejects come back as U+FFFD and so differ from the line; a U+FFFD really
    // written in the file passes.
    if (sanitize_utf8(raw) != raw) return fail("no es texto UTF-8; el archivo no es de configuración");
    for (char c : raw)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
        return fail("tiene caracteres de control; el archivo no es de configuración");
    const std::string t = trim(raw);
    // Empty lines leave here too, so t[0] below exists.
    if (is_comment(t)) continue;
    if (t[0] == '[') {
      const std::size_t close = t.find(']');
      if (close == std::string::npos) return fail("la sección \"" + shown(t) + "\" no se cierra con ]");
      // "[a] ; note" passes because its rest is a comment; "[a] b" is refused.
      if (!is_comment(trim(std::string_view(t).substr(close + 1))))
        return fail("después de \"" + shown(t.substr(0, close + 1)) + "\" no puede seguir nada");
      // For "[ab]" close is 3, so two characters are taken from position 1.
      section = trim(std::string_view(t).substr(1, close - 1));
      if (section.empty()) return fail("la sección no tiene nombre");
      in_section = true;
      bool seen = false;
      // A section opened again, in whatever case, is listed once under its first spelling; its
      // entries still go to the end of the common list.
      for (auto& s : sections_) seen = seen || equal_nocase(s, section);
      if (!seen) sections_.push_back(section);
      continue;
    }
    // The first "=" divides, so "a=b=c" gives the key a and the value b=c.
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) return fail("se esperaba clave = valor o [sección], no \"" + shown(t) + "\"");
    std::string key = trim(std::string_view(t).substr(0, eq));
    std::string value = trim(std::string_view(t).substr(eq + 1));
    if (key.empty()) return fail("falta la clave antes de =");
    if (!in_section) return fail("la clave " + shown(key) + " no está en ninguna [sección]");
    // Runs after the trim, so quotes keep blanks at the ends of a value. The size test stops a
    // lone quote from serving as both ends. A ";" after a value belongs to the value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    entries_.push_back({section, std::move(key), std::move(value)});
  }
  return true;
}

std::optional<std::string> SettingsText::find(std::string_view section, std::string_view key) const {
  for (const Entry& e : entries_)
    if (equal_nocase(e.section, section) && equal_nocase(e.key, key)) return e.value;
  return std::nullopt;
}

// A missing key and an empty value look alike here; find tells them apart.
std::string SettingsText::read(std::string_view section, std::string_view key) const {
  return find(section, key).value_or("");
}

std::vector<std::string> SettingsText::sections() const {
  return sections_;
}

// Gathers keys from every block of that section name, in file order, each with its first spelling.
std::vector<std::string> SettingsText::keys(std::string_view section) const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) {
    if (!equal_nocase(e.section, section)) continue;
    bool seen = false;
    for (auto& k : out) seen = seen || equal_nocase(k, e.key);
    if (!seen) out.push_back(e.key);
  }
  return out;
}

}  // namespace rt::detail
