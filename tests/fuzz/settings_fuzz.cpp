// The settings reader (zelk.conf) on any text. What must hold: a text is refused with the number
// of a line it has, or read so that writing back what was read gives the same settings; the
// settings are never taken with a password in zelk.conf itself, and what they hold is in range.
#include <filesystem>
#include <fstream>

#include "fuzz_check.h"
#include "rt/settings.h"
#include "rt/text.h"
#include "settings_text.h"

namespace {

namespace fs = std::filesystem;
using rt::detail::SettingsText;

// Takes each input through the settings reader twice. check_text parses it in memory, writes the
// result back with quoted values and compares the listings of both parses; check_loaded puts the
// same bytes into a scratch zelk.conf and runs the whole loader on it. Both end early when the
// text is refused, since nothing was then read that could be compared. line_count and
// names_password work from the plain text, so they judge the reader's answers without asking the
// reader.
std::size_t line_count(std::string_view text) {
  std::size_t n = 1;
  // The comparison adds 0 or 1, so the count is one more than the newlines: "a\nb" gives 2 and so
  // does "a\n", which lets an error name the empty line after the last newline. An empty text has
  // 1 line.
  for (char c : text) n += c == '\n';
  return n;
}

// Sections, keys and the values that hold, as "[section] key = value" lines.
std::string listing(const SettingsText& s) {
  std::string out;
  // The order in which the reader returns sections and keys goes into the listing, so two listings
  // are equal only if that order agrees too.
  for (const std::string& section : s.sections())
    for (const std::string& key : s.keys(section))
      out += "[" + section + "] " + key + " = " + s.read(section, key) + "\n";
  return out;
}

void check_text(std::string_view text) {
  SettingsText first;
  std::string error;
  if (!first.parse(text, error)) {
    // rfind from position 0 can match only at the start, so this tests a prefix. The next step
    // relies on it: in "línea 3: ..." the first blank stands before the 3, and stoul stops at the
    // colon.
    fuzz::expect(error.rfind("línea ", 0) == 0, "a refused text does not name its line", error);
    const std::size_t line = std::stoul(error.substr(error.find(' ') + 1));
    fuzz::expect(line >= 1 && line <= line_count(text), "a refusal names a line the text does not have",
                 error);
    fuzz::expect(rt::sanitize_utf8(error) == error, "a refusal is not UTF-8 text", error);
    return;
  }
  // Written back in the plainest form, with every value quoted.
  std::string again;
  // Nothing is escaped here: a value that holds a quote is written as it is, and the second parse
  // must still give back the same value.
  for (const std::string& section : first.sections()) {
    again += "[" + section + "]\n";
    for (const std::string& key : first.keys(section))
      again += key + " = \"" + first.read(section, key) + "\"\n";
  }
  SettingsText second;
  fuzz::expect(second.parse(again, error), "settings written back do not read", again + "\n" + error);
  fuzz::expect(listing(second) == listing(first), "settings written back read otherwise",
               listing(first) + "---\n" + listing(second));
}

// Looks for "password" as a whole parameter name with an equals sign after it, as in "host=h
// password = x" or "?password=x". The text is lowered first, so "PASSWORD=" counts too.
bool names_password(const std::string& connection) {
  const std::string l = rt::lower(connection);
  for (std::size_t at = l.find("password"); at != std::string::npos; at = l.find("password", at + 1)) {
    // A match inside a longer word is passed over: in "sslpassword=x" it is found at 3 with an l
    // before it. The search then goes on from at + 1, so a later match still counts.
    if (at > 0 && l[at - 1] != ' ' && l[at - 1] != '\t' && l[at - 1] != '?' && l[at - 1] != '&') continue;
    // 8 is the length of "password".
    std::size_t i = at + 8;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    if (i < l.size() && l[i] == '=') return true;
  }
  return false;
}

void check_loaded(std::string_view text) {
  const fs::path file = fuzz::scratch_folder("settings") / "zelk.conf";
  {
    // The block closes the stream before load_settings opens the file, so no bytes are still in
    // the buffer. Binary mode and truncation leave exactly this input in the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const rt::UserPaths paths{fuzz::scratch_folder("settings") / "config",
                            fuzz::scratch_folder("settings") / "data",
                            fuzz::scratch_folder("settings") / "output"};
  const rt::SettingsResult r = rt::load_settings(file, paths);
  fuzz::expect(r.file_found, "a settings file is not found", file.string());
  for (const std::string& e : r.errors)
    fuzz::expect(rt::sanitize_utf8(e) == e, "an error is not UTF-8 text", e);
  // Refusal is a normal end for arbitrary text; the checks below hold for settings that were
  // taken.
  if (!r.ok()) return;
  SettingsText raw;
  std::string error;
  // The same bytes are parsed again without the loader, because the keys as written are needed to
  // see that no password stood there.
  fuzz::expect(raw.parse(text, error), "settings that do not parse are taken", error);
  for (const char* section : {"database", "mail"})
    fuzz::expect(!raw.find(section, "password"), "a password in zelk.conf is taken", std::string(text));
  const rt::Settings& s = r.settings;
  fuzz::expect(!names_password(s.database.connection), "a connection with a password is taken",
               s.database.connection);
  // Reads as "if PostgreSQL, then a connection": the other kinds may leave it empty.
  fuzz::expect(s.database.kind != rt::DatabaseKind::PostgreSQL || !s.database.connection.empty(),
               "postgresql is taken without a connection", std::string(text));
  fuzz::expect(s.mail.port >= 1 && s.mail.port <= 65535, "a mail port out of range is taken",
               std::string(text));
  for (const std::string& to : s.mail.recipients)
    fuzz::expect(!to.empty() && to.find_first_of(",;") == std::string::npos, "a recipient is not one address",
                 to);
  for (const auto& [name, target] : s.databases())
    fuzz::expect(rt::is_plain_name(name) && !target.empty(),
                 "a database name that is no plain name is allowed", name);
  fuzz::expect(s.database.path.is_absolute() && s.output.folder.is_absolute(), "a folder is not absolute",
               s.database.path.string() + " " + s.output.folder.string());
}

}  // namespace

// Refused and taken texts both return 0; a broken rule is reported through fuzz::expect, not
// through the return value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  check_text(text);
  check_loaded(text);
  return 0;
}
