/*
 * Keeps a process-wide table from upper-cased labels to Variable pointers and evaluates
 * expressions that join such fields with "&". evaluate_fields cuts the text at each "&", trims and
 * checks every part, looks it up and appends the field's text. The table holds bare pointers, so a
 * field must be unregistered before it is destroyed.
 */
#include "rt/data/expression.h"

#include <cctype>
#include <mutex>
#include <string>
#include <unordered_map>

#include "rt/text.h"

namespace rt::data {

namespace {

struct Fields {
  std::mutex m;
  std::unordered_map<std::string, Variable*> by_name;  // upper-cased label
};

Fields& fields() {
  static Fields f;
  return f;
}

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// LABEL:FIELD, each side a name of letters, digits and "_" that starts with a letter or "_".
bool is_label(std::string_view s) {
  std::size_t colon = s.find(':');
  // A second colon is refused by the loop below, since ":" is no name character.
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == s.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i != colon && !name_char(s[i])) return false;
  auto starts_name = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  return starts_name(s[0]) && starts_name(s[colon + 1]);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

void register_field(std::string_view label, Variable* field) {
  Fields& f = fields();
  std::lock_guard lock(f.m);
  f.by_name[rt::upper(label)] = field;
}

void unregister_field(std::string_view label, const Variable* field) {
  Fields& f = fields();
  std::lock_guard lock(f.m);
  auto it = f.by_name.find(rt::upper(label));
  // A later registration under the same label replaces the pointer, and that newer entry must
  // survive the older field's removal.
  if (it != f.by_name.end() && it->second == field) f.by_name.erase(it);
}

Variable* find_field(std::string_view label) {
  Fields& f = fields();
  std::lock_guard lock(f.m);
  auto it = f.by_name.find(rt::upper(label));
  return it == f.by_name.end() ? nullptr : it->second;
}

// One bad or unknown part makes the whole result nullopt. An empty expression or a trailing "&"
// leaves an empty part, which is_label refuses.
std::optional<std::string> evaluate_fields(std::string_view expression) {
  std::string value;
  std::size_t start = 0;
  for (;;) {
    std::size_t amp = expression.find('&', start);
    std::string_view part =
        trim(expression.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start));
    if (!is_label(part)) return std::nullopt;
    // The table's lock is already released when text() runs, so the field has to stay alive until
    // then.
    Variable* v = find_field(part);
    if (!v) return std::nullopt;
    value += v->text();
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return value;
}

}  // namespace rt::data
