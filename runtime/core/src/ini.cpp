/*
 * Loads an INI file as a list of lines, comments and blanks included, answers lookups from it
 * without regard to case, and saves by replacing the whole file. Public calls share that list
 * under one mutex. Init has to come before changes. A change first reloads the file unless unsaved
 * lines are pending, then edits the list and saves at once. When a save fails the lines stay
 * marked as unsaved, and the next change or Kill tries again.
 */
#include "rt/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "rt/number.h"
#include "rt/paths.h"
#include "rt/text.h"

namespace rt {
namespace fs = std::filesystem;

namespace {

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

bool has_line_break(std::string_view s) {
  // The explicit length puts the NUL into the set; a plain literal would end before it. A line
  // feed inside a name or value would come back as a separate line on the next load.
  return s.find_first_of(std::string_view("\n\r\0", 3)) != s.npos;
}

// Saving writes raw, while name and value serve lookups, so an edit replaces the whole Line to
// keep them in step.
struct Line {
  enum Kind { Other, Section, Entry } kind = Other;
  std::string raw;
  std::string name;   // section name or key
  std::string value;  // entry value, quotes taken off
};

Line parse_line(std::string_view raw) {
  Line l;
  l.raw = std::string(raw);
  // A file with CR LF endings is therefore saved with plain line feeds.
  if (!l.raw.empty() && l.raw.back() == '\r') l.raw.pop_back();
  std::string t = trim(l.raw);
  if (t.empty() || t[0] == ';' || t[0] == '#') return l;
  if (t[0] == '[') {
    std::size_t close = t.find(']');
    if (close != t.npos) {
      l.kind = Line::Section;
      l.name = trim(std::string_view(t).substr(1, close - 1));
    }
    // A header without a closing bracket stays Other, so the entries below it still count as part
    // of the section before it.
    return l;
  }
  std::size_t eq = t.find('=');
  if (eq == t.npos) return l;
  l.kind = Line::Entry;
  l.name = trim(std::string_view(t).substr(0, eq));
  l.value = trim(std::string_view(t).substr(eq + 1));
  // One outer pair is taken off, which lets a value keep blanks at its ends. The size test stops a
  // lone quote from serving as both ends.
  if (l.value.size() >= 2 && l.value.front() == '"' && l.value.back() == '"')
    l.value = l.value.substr(1, l.value.size() - 2);
  if (l.name.empty()) l.kind = Line::Other;
  return l;
}

std::string entry_text(std::string_view key, std::string_view value) {
  // Quotes are added where parse_line would otherwise change the value: blanks at the ends would
  // be trimmed and an outer pair of quotes removed. The value "a" with its quotes is stored as
  // ""a"" and reads back intact.
  bool quote = !value.empty() &&
               (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                value.back() == '\t' || (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  std::string v = quote ? "\"" + std::string(value) + "\"" : std::string(value);
  return std::string(key) + "=" + v;
}

}  // namespace

struct INIClass::Impl {
  mutable std::mutex m;
  bool open = false;
  bool unreadable = false;  // the file exists but could not be read: never overwrite it
  // True while lines holds changes that have not reached the disk; refresh then skips the reload
  // that would discard them.
  bool dirty = false;
  fs::path path;
  std::vector<Line> lines;
  mutable std::string error;

  // Sets the message and returns false, so a caller can fail in one statement. error is mutable to
  // allow this from const code.
  bool fail(std::string why) const {
    error = std::move(why);
    return false;
  }

  bool load() {
    lines.clear();
    unreadable = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // A missing file or directory counts as an empty file, so lookups find nothing and a later
      // save can create it.
      if (errno == ENOENT || errno == ENOTDIR) return true;
      unreadable = true;
      return fail(path.string() + ": no se puede leer el archivo (" + std::strerror(errno) + ")");
    }
    std::string all;
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        // The message is taken before close, which may change errno.
        std::string e = std::strerror(errno);
        ::close(fd);
        unreadable = true;
        return fail(path.string() + ": no se puede leer el archivo (" + e + ")");
      }
      all.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Left in place, the mark would be part of the first line, and a header there would not be
    // recognised.
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t nl = all.find('\n', start);
      if (nl == all.npos) nl = all.size();
      lines.push_back(parse_line(std::string_view(all).substr(start, nl - start)));
      // Text ending in a line feed adds no empty last line: "a" and "a\n" both load as one line.
      start = nl + 1;
    }
    return true;
  }

  // Another program may have written the file since it was read: take its lines before changing
  // one. Lines not saved yet (an earlier save failed) are kept as they are.
  bool refresh() { return dirty || load(); }

  // Index of the entry, or -1. `section_end` gets the index after the last entry of the section's
  // first block (or after its header), -1 when the section is missing.
  long locate(std::string_view section, std::string_view key, long* section_end = nullptr) const {
    // Entries above the first header belong to the section with the empty name, whose end
    // therefore starts at 0.
    bool in = section.empty();
    bool first_block_done = false;
    long end = in ? 0 : -1;
    long found = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      long at = static_cast<long>(i);
      if (l.kind == Line::Section) {
        // Later blocks of a section are still searched but no longer move the insertion point. For
        // [A], x=1, a blank, [B], [A], y=2, looking up y in A returns 5 and sets the end to 2, so
        // a new key lands right after x=1.
        if (in && end >= 0) first_block_done = true;
        in = equal_nocase(l.name, section);
        if (in && end < 0) end = at + 1;
        continue;
      }
      if (!in || l.kind != Line::Entry) continue;
      // The first match wins when a key is repeated.
      if (found < 0 && !key.empty() && equal_nocase(l.name, key)) found = at;
      if (!first_block_done) end = at + 1;
    }
    if (section_end) *section_end = end;
    return found;
  }

  bool save_locked() {
    if (!open) return fail("INI: el archivo no está abierto");
    if (unreadable) return fail(path.string() + ": no se leyó el archivo; no se sobrescribe");
    // A first line that starts with the byte order mark keeps it: a reader takes one mark off.
    std::string text = !lines.empty() && lines[0].raw.rfind("\xEF\xBB\xBF", 0) == 0 ? "\xEF\xBB\xBF" : "";
    for (auto& l : lines) text += l.raw + "\n";
    fs::path dir = path.parent_path();
    std::string why;
    if (!dir.empty() && !ensure_private_dir(dir, &why)) return fail(path.string() + ": " + why);
    // The temporary file sits in the target's directory because rename cannot move a file between
    // file systems.
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in NUL.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return fail(path.string() + ": no se puede escribir (" + std::strerror(errno) + ")");
    auto abandon = [&](const char* what) {
      std::string e = std::strerror(errno);
      ::close(fd);
      ::unlink(name.data());
      return fail(path.string() + ": " + what + " (" + e + ")");
    };
    std::size_t done = 0;
    // write may accept fewer bytes than asked, so the loop goes on from what was taken.
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return abandon("no se puede escribir");
      }
      done += static_cast<std::size_t>(n);
    }
    struct stat st {};
    // The new file replaces the old one, so the old permission bits are copied over; a file that
    // did not exist gets 0600.
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // The data is flushed before the rename, so that a crash does not leave the real name on
    // contents that never reached the disk.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return abandon("no se puede escribir");
    if (::close(fd) != 0) {
      ::unlink(name.data());
      return fail(path.string() + ": no se puede escribir (" + std::strerror(errno) + ")");
    }
    // rename swaps the file in one step: another program opening the path gets the old contents or
    // the new, not a part.
    if (::rename(name.data(), path.c_str()) != 0) {
      std::string e = std::strerror(errno);
      ::unlink(name.data());
      return fail(path.string() + ": no se puede reemplazar (" + e + ")");
    }
    dirty = false;
    error.clear();
    return true;
  }

  bool change() {
    // Set before saving, so a failed save leaves it true and the edit survives the next refresh.
    dirty = true;
    return save_locked();
  }
};

INIClass::INIClass() : impl_(std::make_unique<Impl>()) {}

INIClass::~INIClass() {
  if (is_open() && !Kill()) std::fprintf(stderr, "zelk: %s\n", last_error().c_str());
}

bool INIClass::Init(std::string_view file, long, long) {
  std::lock_guard lock(impl_->m);
  fs::path p(file);
  // A bare file name is placed in config_dir(); one with a directory, such as conf/app.ini, is
  // used as given.
  impl_->path = p.has_parent_path() ? p : config_dir() / p;
  // The object counts as open even when the load fails: lookups then give defaults, and the next
  // write tries to load again.
  impl_->open = true;
  impl_->dirty = false;
  impl_->error.clear();
  return impl_->load();
}

bool INIClass::Kill() {
  std::lock_guard lock(impl_->m);
  if (!impl_->open) return true;
  // The lines are dropped below even if this save fails, so a false result means that pending
  // changes are lost. A call when not open returns true.
  bool ok = !impl_->dirty || impl_->save_locked();
  impl_->open = false;
  impl_->dirty = false;
  impl_->lines.clear();
  return ok;
}

bool INIClass::is_open() const {
  std::lock_guard lock(impl_->m);
  return impl_->open;
}

fs::path INIClass::path() const {
  std::lock_guard lock(impl_->m);
  return impl_->path;
}

std::optional<std::string> INIClass::find(std::string_view section, std::string_view key) const {
  std::lock_guard lock(impl_->m);
  long i = impl_->locate(section, key);
  if (i < 0) return std::nullopt;
  // Returned as a copy, because the line may be replaced once the lock is released.
  return impl_->lines[static_cast<std::size_t>(i)].value;
}

std::string INIClass::read(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = find(section, key);
  return v ? *v : std::string(def);
}

long INIClass::read_long(std::string_view section, std::string_view key, long def) const {
  auto v = find(section, key);
  if (!v) return def;
  auto d = parse_number(*v);
  // Fractions are refused rather than cut: "2.5" becomes 2, which differs, and gives def, while
  // "3.0" gives 3.
  if (!d || *d != static_cast<double>(static_cast<long>(*d))) return def;
  return static_cast<long>(*d);
}

bool INIClass::write(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(impl_->m);
  Impl& d = *impl_;
  if (!d.open) return d.fail("INI: el archivo no está abierto");
  // Names are checked so that parse_line reads back what was written: a bracket would end the
  // header early, and outer blanks would be trimmed.
  if (has_line_break(section) || section.find(']') != section.npos || trim(section) != section)
    return d.fail("INI: nombre de sección no válido: " + std::string(section));
  // A key starting with one of these characters would be read back as a header or a comment, and
  // an equals sign would cut it short.
  if (key.empty() || has_line_break(key) || key.find('=') != key.npos || trim(key) != key ||
      key.find_first_of("[;#") == 0)
    return d.fail("INI: nombre de clave no válido: " + std::string(key));
  if (has_line_break(value))
    return d.fail("INI: el valor de " + std::string(key) + " tiene un salto de línea");
  if (!d.refresh()) return false;
  long end = -1;
  long i = d.locate(section, key, &end);
  Line entry = parse_line(entry_text(key, value));
  if (i >= 0) {
    Line& old = d.lines[static_cast<std::size_t>(i)];
    // An equal value leaves the file untouched, but not while earlier changes are unsaved: then
    // the write goes on, to retry the save.
    if (old.value == value && !d.dirty) return true;
    old = entry;
  } else if (end >= 0) {
    d.lines.insert(d.lines.begin() + end, entry);
  } else {
    // A blank line separates the new section from text above it. The empty section does not get
    // here, since locate gives it an end of at least 0.
    if (!d.lines.empty() && !trim(d.lines.back().raw).empty()) d.lines.push_back(parse_line(""));
    d.lines.push_back(parse_line("[" + std::string(section) + "]"));
    d.lines.push_back(entry);
  }
  return d.change();
}

bool INIClass::remove(std::string_view section, std::string_view key) {
  std::lock_guard lock(impl_->m);
  Impl& d = *impl_;
  if (!d.open) return d.fail("INI: el archivo no está abierto");
  if (!d.refresh()) return false;
  long i = d.locate(section, key);
  // A missing key counts as success and writes nothing.
  if (i < 0) return true;
  d.lines.erase(d.lines.begin() + i);
  return d.change();
}

bool INIClass::remove_section(std::string_view section) {
  std::lock_guard lock(impl_->m);
  Impl& d = *impl_;
  if (!d.open) return d.fail("INI: el archivo no está abierto");
  if (!d.refresh()) return false;
  std::vector<Line> kept;
  // Removes every block with this name, with its header and comments. An empty name also takes the
  // lines above the first header.
  bool in = section.empty(), changed = false;
  for (auto& l : d.lines) {
    if (l.kind == Line::Section) in = equal_nocase(l.name, section);
    if (in) {
      changed = true;
      continue;
    }
    kept.push_back(l);
  }
  if (!changed) return true;
  d.lines = std::move(kept);
  return d.change();
}

std::vector<std::string> INIClass::sections() const {
  std::lock_guard lock(impl_->m);
  std::vector<std::string> out;
  for (auto& l : impl_->lines) {
    if (l.kind != Line::Section) continue;
    bool seen = false;
    // Spellings that differ only in case are listed once, as first met: [Net] and [NET] give Net.
    for (auto& s : out) seen = seen || equal_nocase(s, l.name);
    if (!seen) out.push_back(l.name);
  }
  return out;
}

std::vector<std::string> INIClass::keys(std::string_view section) const {
  std::lock_guard lock(impl_->m);
  std::vector<std::string> out;
  bool in = section.empty();
  for (auto& l : impl_->lines) {
    if (l.kind == Line::Section) in = equal_nocase(l.name, section);
    if (!in || l.kind != Line::Entry) continue;
    bool seen = false;
    for (auto& k : out) seen = seen || equal_nocase(k, l.name);
    if (!seen) out.push_back(l.name);
  }
  return out;
}

bool INIClass::save() {
  std::lock_guard lock(impl_->m);
  // Writes the lines in memory without reloading, even when none has changed.
  return impl_->save_locked();
}

std::string INIClass::last_error() const {
  std::lock_guard lock(impl_->m);
  return impl_->error;
}

}  // namespace rt
