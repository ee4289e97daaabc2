// INI files on any text: "file text\0section\0key\0value". What must hold: every key listed reads;
// a write is refused only for the names and values it must refuse; a write that is taken reads
// back the value given, leaves every other value and every comment as it was, and is what the
// file holds when it is opened again; a removed key no longer reads and the rest stay.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_check.h"
#include "rt/ini.h"
#include "rt/text.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string section, key, value;
};

// Every key of every section (and of the lines before the first section), with the value that reads.
std::vector<Entry> listing(const rt::INIClass& ini) {
  std::vector<Entry> out;
  std::vector<std::string> sections = ini.sections();
  sections.insert(sections.begin(), std::string());
  for (const std::string& s : sections)
    for (const std::string& k : ini.keys(s)) {
      auto v = ini.find(s, k);
      if (!v) fuzz::broken("a listed key does not read", "[" + s + "] " + k);
      out.push_back({s, k, *v});
    }
  return out;
}

std::string shown(const std::vector<Entry>& l) {
  std::string out;
  for (const Entry& e : l) out += "[" + e.section + "] " + e.key + " = " + e.value + "\n";
  return out;
}

std::string file_text() {
  std::ifstream in(fuzz::scratch_folder("ini") / "FUZZ.INI", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> comments(std::string_view text) {
  std::vector<std::string> out;
  for (std::string line : fuzz::split(text, '\n')) {
    // A line end's carriage returns are not the comment's: the file is written with "\n".
    while (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = rt::trim_left(line);
    while (!t.empty() && t.front() == '\t') t = rt::trim_left(t.substr(1));
    if (!t.empty() && (t[0] == ';' || t[0] == '#')) out.push_back(line);
  }
  return out;
}

bool breaks(std::string_view s) {
  return s.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos;
}
bool padded(std::string_view s) {
  return !s.empty() && (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t');
}
// The names and values a write must take.
bool writable(const std::string& section, const std::string& key, const std::string& value) {
  const bool section_ok = !breaks(section) && section.find(']') == std::string::npos && !padded(section);
  const bool key_ok = !key.empty() && !breaks(key) && key.find('=') == std::string::npos && !padded(key) &&
                      key.find_first_of("[;#") != 0;
  return section_ok && key_ok && !breaks(value);
}

bool same_place(const Entry& e, const std::string& section, const std::string& key) {
  return rt::equal_nocase(e.section, section) && rt::equal_nocase(e.key, key);
}

// Every entry of `before` but the one at (section, key) reads the same in `ini`.
void expect_others_kept(const rt::INIClass& ini, const std::vector<Entry>& before, const std::string& section,
                        const std::string& key, const char* what) {
  for (const Entry& e : before) {
    if (same_place(e, section, key)) continue;
    auto v = ini.find(e.section, e.key);
    fuzz::expect(v && *v == e.value, what,
                 "[" + e.section + "] " + e.key + " = " + e.value + " -> " + v.value_or("(none)"));
  }
}

void expect_reopens_as(const rt::INIClass& ini) {
  rt::INIClass again;
  fuzz::expect(again.Init((fuzz::scratch_folder("ini") / "FUZZ.INI").string()),
               "the file written does not open", again.last_error());
  fuzz::expect(shown(listing(again)) == shown(listing(ini)), "the file holds other values than were written",
               shown(listing(ini)) + "---\n" + shown(listing(again)));
  again.Kill();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzz::split(fuzz::text_of(data, size), '\0');
  parts.resize(std::max<std::size_t>(parts.size(), 4));
  const std::string &text = parts[0], &section = parts[1], &key = parts[2];
  std::string value = parts[3];
  for (std::size_t i = 4; i < parts.size(); ++i) value += std::string(1, '\0') + parts[i];
  const fs::path path = fuzz::scratch_folder("ini") / "FUZZ.INI";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  rt::INIClass ini;
  fuzz::expect(ini.Init(path.string()), "a file of ours does not open", ini.last_error());
  const std::vector<Entry> before = listing(ini);

  const bool taken = ini.write(section, key, value);
  fuzz::expect(taken == writable(section, key, value),
               taken ? "a write that must be refused is taken" : "a write is refused",
               "[" + section + "] " + key + " = " + value + "\n" + ini.last_error());
  if (taken) {
    fuzz::expect(ini.find(section, key) == value, "a value written does not read back",
                 value + " -> " + ini.find(section, key).value_or("(none)"));
    expect_others_kept(ini, before, section, key, "a write changed another value");
    const std::vector<std::string> kept = comments(file_text());
    for (const std::string& c : comments(text))
      fuzz::expect(std::find(kept.begin(), kept.end(), c) != kept.end(), "a write lost a comment", c);
    expect_reopens_as(ini);

    fuzz::expect(ini.remove(section, key), "a removal is refused", ini.last_error());
    fuzz::expect(
        !ini.find(section, key) ||
            [&] {
              // A second entry of the same name in a later block of the section reads after the first goes.
              for (const Entry& e : before)
                if (same_place(e, section, key)) return true;
              return false;
            }(),
        "a removed key still reads", key);
    expect_others_kept(ini, before, section, key, "a removal changed another value");
    expect_reopens_as(ini);
  }
  fuzz::expect(ini.Kill(), "closing the file fails", ini.last_error());
  return 0;
}
