// The view filter translator on any text. An input without a NUL byte is a filter; with NUL
// bytes it is a filter template whose "?" marks take the values after it, pasted in as literals
// the way the reports build their filters. What must hold:
// - a filter is refused, or its SQL is made of the scope's columns, the translator's own words
//   and "?" only, prepares and runs on SQLite with one parameter per "?";
// - a template filled with any values is translated exactly as it is with plain markers: the
//   same SQL text (no value adds a clause), the markers' parameters replaced by the values.
#include <cctype>
#include <set>

#include "fuzz_check.h"
#include "rt/data/backend.h"
#include "rt/data/filter.h"
#include "rt/data/sql_text.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "test_db.h"

namespace {

using namespace rt::data;

using testdb::PAG_Record;
using testdb::PER_Record;

struct World {
  std::unique_ptr<Connection> db;
  FilterScope scope;
  rt::Bindings bindings;
  rt::CString<21> desde{"P02"};
  rt::REAL tope = 1800;
  std::set<std::string> words;  // what the translator itself may write

  World() {
    Status st;
    db = open_sqlite({Kind::SQLite, ":memory:", {}}, st, true);
    if (!db) fuzz::broken("no SQLite database in memory", st.message());
    st = db->exec(
        "CREATE TABLE PER (CODIGO TEXT, NOMBRE TEXT, GRUPO TEXT, SALARIO REAL, F_ALTA TEXT, EDAD INTEGER,"
        " CLAVE TEXT);"
        "CREATE TABLE PAG (CODIGO TEXT, ANO TEXT, MES TEXT, VALOR REAL);"
        "INSERT INTO PER VALUES ('P01','Pérez Ana','A',1500.5,'2020-02-29',31,'k1');"
        "INSERT INTO PAG VALUES ('P01','2024','01',100);");
    if (!st.ok()) fuzz::broken("the tables cannot be made", st.message());
    scope.add_table(PER_Record::table());
    scope.add_table(PAG_Record::table());
    bindings.bind_value("LOC:DESDE", desde);
    bindings.bind_value("LOC:TOPE", tope);
    scope.set_bindings(&bindings);
    for (const char* w :
         {"AND", "OR", "NOT", "CAST", "AS", "REAL", "INTEGER", "UPPER", "LOWER", "RTRIM", "printf", "0"})
      words.insert(w);
    for (const TableDef* t : scope.tables())
      for (const ColumnDef& c : t->columns()) words.insert(t->label() + "." + c.name);
  }
};

World& world() {
  static World w;
  return w;
}

// Every piece of the SQL is the translator's: a column, a word of its own, an operator, "?" or
// one of the literals it writes itself.
void expect_own_sql(const std::string& sql, std::size_t params) {
  const World& w = world();
  std::size_t marks = 0;
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == ' ') {
      ++i;
    } else if (c == '?') {
      ++marks;
      ++i;
    } else if (c == '\'') {
      std::size_t end = sql.find('\'', i + 1);
      fuzz::expect(end != std::string::npos, "an SQL literal is not closed", sql);
      const std::string lit = sql.substr(i, end - i + 1);
      bool own = lit == "''" || lit == "' '";
      if (!own && lit.size() >= 6 && lit.compare(0, 3, "'%0") == 0 &&
          lit.compare(lit.size() - 2, 2, "d'") == 0) {
        own = true;
        for (std::size_t k = 3; k + 2 < lit.size(); ++k)
          own = own && std::isdigit(static_cast<unsigned char>(lit[k]));
      }
      fuzz::expect(own, "the SQL holds a literal the translator did not write", sql);
      i = end + 1;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t end = i;
      while (end < sql.size() &&
             (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_' || sql[end] == '.'))
        ++end;
      fuzz::expect(w.words.count(sql.substr(i, end - i)) == 1, "the SQL holds a word of the input", sql);
      i = end;
    } else {
      static const char* ops[] = {"<>", "<=", ">=", "||", "=", "<", ">", "(", ")", ","};
      bool found = false;
      for (const char* op : ops) {
        const std::string_view o(op);
        if (std::string_view(sql).substr(i, o.size()) == o) {
          i += o.size();
          found = true;
          break;
        }
      }
      fuzz::expect(found, "the SQL holds a character of the input", sql);
    }
  }
  fuzz::expect(marks == params, "the SQL has not one parameter per mark", sql);
}

void expect_runs(const SqlCondition& cond) {
  Status st;
  auto cur = world().db->prepare("SELECT COUNT(*) FROM PER, PAG WHERE " + cond.sql, st);
  fuzz::expect(cur != nullptr, "the translated filter does not prepare", cond.sql + "\n" + st.message());
  fuzz::expect(cur->parameter_count() == static_cast<int>(cond.params.size()),
               "the statement's parameters are not the filter's", cond.sql);
  bind_params(*cur, cond.params);
  fuzz::expect(cur->step() == Step::Row, "the translated filter does not run",
               cond.sql + "\n" + cur->status().message());
}

// A filter of any text: refused, or SQL of the translator's own making.
bool check_filter(const std::string& text, SqlCondition& cond) {
  Status st = translate_filter(text, world().scope, *world().db, cond);
  if (!st.ok()) {
    fuzz::expect(st.code == kInvalidFilter, "a filter is refused with another error", st.message());
    fuzz::expect(cond.sql.empty() && cond.params.empty(), "a refused filter leaves a condition", text);
    return false;
  }
  if (cond.sql.empty()) {
    fuzz::expect(rt::clip(rt::trim_left(text)).empty(), "a filter that is not blank gives no condition",
                 text);
    return true;
  }
  expect_own_sql(cond.sql, cond.params.size());
  expect_runs(cond);
  return true;
}

void check_order(const std::string& text) {
  std::string order;
  if (!translate_order(text, world().scope, order).ok() || order.empty()) return;
  for (const std::string& item : fuzz::split(order, ',')) {
    std::string column = rt::clip(rt::trim_left(item));
    if (column.size() > 5 && column.compare(column.size() - 5, 5, " DESC") == 0)
      column.resize(column.size() - 5);
    fuzz::expect(world().words.count(column) == 1 && column.find('.') != std::string::npos,
                 "an order holds more than columns", order);
  }
}

// The template with every place (a \x01 of `normalized`) replaced by the literal of `fill(i)`.
template <class Fill>
std::string filled(const std::string& tmpl, Fill fill) {
  std::string out;
  std::size_t n = 0;
  for (char c : tmpl) {
    if (c == '\x01')
      out += *sql_literal(fill(n++));
    else
      out += c;
  }
  return out;
}

std::string marker(std::size_t i) {
  return "\x01" + std::to_string(i);
}

// A "?" outside the template's own literals is a place for a value. A literal pasted against a
// quote or another literal would make one literal with a quote in it ('a''b'): the reports put
// an operator or a blank between, and so does this.
std::string normalized(const std::string& tmpl) {
  std::string out;
  bool quoted = false;
  for (char c : tmpl) {
    if (c == '\x01') continue;
    const char last = out.empty() ? ' ' : out.back();
    if (c == '\'') {
      if (last == '\x01') out += ' ';
      quoted = !quoted;
      out += c;
    } else if (c == '?' && !quoted) {
      if (last == '\'' || last == '\x01') out += ' ';
      out += '\x01';
    } else {
      out += c;
    }
  }
  return out;
}

void check_template(const std::string& given, std::vector<std::string> values) {
  // The markers hold a byte no template or value keeps, so that they stand for one place only.
  const std::string tmpl = normalized(given);
  for (auto& v : values) {
    std::erase(v, '\x01');
    std::erase(v, '\0');
  }
  auto value = [&](std::size_t i) { return values.empty() ? std::string() : values[i % values.size()]; };
  const std::string plain = filled(tmpl, marker);
  const std::string built = filled(tmpl, value);
  SqlCondition skeleton, cond;
  const bool plain_ok = check_filter(plain, skeleton);
  const bool built_ok = check_filter(built, cond);
  if (!built_ok) {
    fuzz::expect(!plain_ok || rt::char_count(built) > kMaxStatementChars,
                 "a value makes a sound filter refused", built);
    return;
  }
  fuzz::expect(plain_ok, "a value makes a refused filter sound", built);
  fuzz::expect(cond.sql == skeleton.sql, "a value changes the statement", skeleton.sql + "\n" + cond.sql);
  fuzz::expect(cond.params.size() == skeleton.params.size(), "a value changes the parameters", built);
  for (std::size_t k = 0; k < cond.params.size(); ++k) {
    const SqlParam& want = skeleton.params[k];
    const SqlParam& got = cond.params[k];
    if (want.type == ValueType::Text && !want.text.empty() && want.text[0] == '\x01') {
      const std::size_t i = std::stoul(want.text.substr(1));
      fuzz::expect(got.type == ValueType::Text && got.text == rt::clip(value(i)),
                   "a parameter is not the value given", value(i) + "\n" + got.text);
    } else {
      fuzz::expect(got.type == want.type && got.text == want.text && got.integer == want.integer &&
                       (got.real == want.real || (got.real != got.real && want.real != want.real)),
                   "a parameter of the filter itself changed", built);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = fuzz::text_of(data, size);
  if (in.find('\0') == std::string_view::npos) {
    SqlCondition cond;
    check_filter(std::string(in), cond);
    check_order(std::string(in));
    return 0;
  }
  std::vector<std::string> parts = fuzz::split(in, '\0');
  const std::string tmpl = parts.front();
  parts.erase(parts.begin());
  check_template(tmpl, std::move(parts));
  return 0;
}
