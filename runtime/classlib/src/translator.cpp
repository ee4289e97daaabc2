/*
 * Holds a table from source text to translation and applies it to a window's title and controls.
 * Text without an entry comes back unchanged. The table is shared under m_, which is taken for one
 * operation at a time.
 */
#include "rt/translator.h"

#include <fmt/format.h>

#include <fstream>

#include "rt/text.h"

namespace rt {

void TranslatorClass::Init() {}

void TranslatorClass::Kill() {
  std::lock_guard lock(m_);
  table_.clear();
}

void TranslatorClass::AddTranslation(std::string_view text, std::string_view translation) {
  std::lock_guard lock(m_);
  table_[std::string(text)] = std::string(translation);
}

bool TranslatorClass::LoadTable(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = fmt::format("cannot read the translation table {}", path);
    return false;
  }
  // Lines are collected here first, so a bad line leaves table_ as it was and m_ is not held while
  // the file is read.
  std::map<std::string, std::string, std::less<>> read;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (clip(trim_left(line)).empty() || trim_left(line).front() == '#') continue;
    // The first "=" splits the line: "a=b=c" maps "a" to "b=c". Blanks before it stay in the key.
    auto eq = line.find('=');
    if (eq == std::string::npos) {
      if (error) *error = fmt::format("{}:{}: no \"=\" in the line", path, number);
      return false;
    }
    read[line.substr(0, eq)] = sanitize_utf8(line.substr(eq + 1));
  }
  std::lock_guard lock(m_);
  // Loaded entries replace those with the same key and leave the others.
  for (auto& [k, v] : read) table_[k] = v;
  return true;
}

std::size_t TranslatorClass::size() const {
  std::lock_guard lock(m_);
  return table_.size();
}

std::string TranslatorClass::TranslateString(std::string_view text) const {
  std::lock_guard lock(m_);
  auto it = table_.find(text);
  return it == table_.end() ? std::string(text) : it->second;
}

void TranslatorClass::TranslateWindow(ui::Window& window) const {
  // m_ is not held across the window, so an entry added meanwhile may reach only some controls.
  if (size() == 0) return;
  window.set_title(TranslateString(window.title()));
  for (int n = 1; n <= window.count(); ++n) {
    const ui::ControlDef* c = window.control(n);
    if (c->kind == ui::ControlKind::Image) continue;  // its text is a file name
    std::string t = window.text(n);
    if (!t.empty()) window.set_text(n, TranslateString(t));
  }
}

}  // namespace rt
