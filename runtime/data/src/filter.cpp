/*
 * Turns a filter or order text into SQL. For a filter, Translator cuts the text into tokens and
 * then descends from OR through AND, NOT, comparisons and "&" to single operands, building the SQL
 * in Expr values on the way back. Literals and variable values become parameters, shown as "?",
 * while column names are taken from the table definitions. Each "?" must stand in the order its
 * parameter was added, so SQL is put together in reading order. A refusal keeps its message in
 * fail_, which run and order return.
 */
#include "rt/data/filter.h"

#include <algorithm>
#include <cctype>

#include "rt/data/sql_text.h"
#include "rt/number.h"
#include "rt/text.h"
#include "values.h"

namespace rt::data {

// Parameter i goes to position first + i, so a statement can have its own parameters before these.
// With first 2, two parameters take positions 2 and 3.
void bind_params(Cursor& cur, const std::vector<SqlParam>& params, int first) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    int at = first + static_cast<int>(i);
    const SqlParam& p = params[i];
    switch (p.type) {
      case ValueType::Null:
        cur.bind_null(at);
        break;
      case ValueType::Text:
        cur.bind_text(at, p.text);
        break;
      case ValueType::Real:
        cur.bind_real(at, p.real);
        break;
      case ValueType::Integer:
        cur.bind_int(at, p.integer);
        break;
    }
  }
}

// When bindings are given they replace the global registry; a name missing there is not looked up
// globally.
Variable* FilterScope::find_variable(std::string_view name) const {
  return bindings_ ? bindings_->find(name) : Registry::global().find(name);
}

namespace {

enum class Tok { End, Name, String, Number, Picture, Op };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // names as written, string contents unquoted, operators
};

bool name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

enum class Type { Text, Number, Date, Bool };

struct Expr {
  std::string sql;
  Type type = Type::Text;
  // Lets compatible and as_text change the value of a lone literal or variable instead of wrapping
  // its SQL. Operators that build a larger expression set it back to -1, since the SQL is then no
  // longer a single "?".
  int param = -1;  // index of the parameter when the expression is one parameter
};

class Translator {
 public:
  Translator(std::string_view text, const FilterScope& scope, const Connection* dialect, SqlCondition& out)
      : text_(text), scope_(scope), dialect_(dialect), out_(out) {}

  Status run() {
    if (!lex()) return fail_;
    Expr e;
    if (!condition(e)) return fail_;
    // Catches what the grammar leaves over: in "a = b = c" the comparison takes one operator, and
    // the second "=" is refused here.
    if (peek().kind != Tok::End) return refuse("texto inesperado '" + peek().text + "'");
    if (!as_bool(e)) return fail_;
    out_.sql = e.sql;
    return Status::success();
  }

  // Order texts: names of the scope's columns, separated by commas.
  Status order(std::string& out) {
    out.clear();
    std::string_view rest = text_;
    while (true) {
      // Order texts skip the token step and are cut at commas. For columns NAME and ID of table
      // CLI, "-CLI:NAME, CLI:ID" becomes "CLI.NAME DESC, CLI.ID".
      std::size_t comma = rest.find(',');
      std::string item = clip(trim_left(rest.substr(0, comma)));
      bool desc = false;
      if (!item.empty() && (item[0] == '-' || item[0] == '+')) {
        desc = item[0] == '-';
        item = trim_left(item.substr(1));
      }
      Expr e;
      if (item.empty()) return refuse("elemento de orden vacío");
      // Only name characters and ":" pass, so a function, a literal or a word such as DESC after a
      // space is refused before the column lookup.
      bool plain = name_start(item[0]);
      for (char c : item) plain = plain && (name_char(c) || c == ':');
      if (!plain) return refuse("orden no reconocido '" + item + "'");
      if (!column(item, e)) return fail_;
      if (!out.empty()) out += ", ";
      out += e.sql + (desc ? " DESC" : "");
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    return Status::success();
  }

 private:
  // Stores the error and also returns it, so a bool method can write refuse(...).ok() to record
  // the reason and return false in one step.
  Status refuse(const std::string& why) {
    fail_ = Status::error(kInvalidFilter, why + " en el filtro: " + std::string(text_));
    return fail_;
  }

  bool lex() {
    std::size_t i = 0, n = text_.size();
    while (i < n) {
      char c = text_[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i;
      } else if (c == '\'') {
        std::string s;
        std::size_t j = i + 1;
        bool closed = false;
        while (j < n) {
          if (text_[j] == '\'') {
            // A doubled quote stands for one quote inside the literal: 'it''s' reads as it's.
            if (j + 1 < n && text_[j + 1] == '\'') {
              s += '\'';
              j += 2;
              continue;
            }
            closed = true;
            break;
          }
          s += text_[j++];
        }
        if (!closed) return refuse("literal sin cerrar").ok();
        toks_.push_back({Tok::String, std::move(s)});
        i = j + 1;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
        // Takes any run of digits and dots, so "1.2.3" is one token; number() refuses it if
        // parse_number can't read it.
        std::size_t j = i;
        while (j < n && (std::isdigit(static_cast<unsigned char>(text_[j])) || text_[j] == '.')) ++j;
        toks_.push_back({Tok::Number, std::string(text_.substr(i, j - i))});
        i = j;
      } else if (name_start(c)) {
        std::size_t j = i;
        // A colon belongs to the name only when a name character follows, which makes CLI:ID one
        // token.
        while (j < n && (name_char(text_[j]) || (text_[j] == ':' && j + 1 < n && name_char(text_[j + 1]))))
          ++j;
        toks_.push_back({Tok::Name, std::string(text_.substr(i, j - i))});
        i = j;
      } else if (c == '@') {
        std::size_t j = i + 1;
        while (j < n && (name_char(text_[j]) || text_[j] == '.' || text_[j] == '-')) ++j;
        toks_.push_back({Tok::Picture, std::string(text_.substr(i, j - i))});
        i = j;
      } else {
        // The two-character operators come first; otherwise "<=" would be read as "<" and then
        // "=".
        static const char* ops[] = {"<>", "~=", "<=", ">=", "=", "<", ">", "&", "(", ")", ",", "-", "~"};
        bool found = false;
        for (const char* op : ops) {
          std::string_view o(op);
          if (text_.substr(i, o.size()) == o) {
            toks_.push_back({Tok::Op, std::string(o)});
            i += o.size();
            found = true;
            break;
          }
        }
        if (!found) return refuse("carácter no admitido '" + std::string(1, c) + "'").ok();
      }
    }
    // peek stops at this last token, so looking past the end gives End again instead of reading
    // out of range.
    toks_.push_back({Tok::End, {}});
    return true;
  }

  const Token& peek(std::size_t ahead = 0) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
  bool is_op(const char* op, std::size_t ahead = 0) const {
    return peek(ahead).kind == Tok::Op && peek(ahead).text == op;
  }
  bool is_word(const char* w) const { return peek().kind == Tok::Name && equal_nocase(peek().text, w); }

  // Parentheses, NOT and functions nest at most this deep: the database's parser has a limit,
  // and so has the stack of the thread that translates.
  static constexpr int kMaxNesting = 24;
  // The destructor lowers the count on every return path, including the early ones after a
  // refusal.
  struct Nested {
    explicit Nested(Translator& t) : t_(t) { ++t_.depth_; }
    ~Nested() { --t_.depth_; }
    Translator& t_;
  };
  // Called after Nested has counted the new level, so level 24 is still accepted and level 25 is
  // refused.
  bool too_deep() {
    if (depth_ <= kMaxNesting) return false;
    refuse("el filtro anida más de " + std::to_string(kMaxNesting) + " niveles");
    return true;
  }

  // A chain of one operator is written flat, "(a AND b AND c)": nested pairs would stack up in
  // the database's parser.
  // condition := conj { OR conj }
  bool condition(Expr& e) { return chain(e, "OR", &Translator::conjunction); }
  // conj := neg { AND neg }
  bool conjunction(Expr& e) { return chain(e, "AND", &Translator::negation); }
  // Without the word, e goes back unchanged and may still be a plain text or number. For "a OR b
  // OR c" the first round writes "(a OR b", the second adds " OR c", and the bracket closes after
  // the loop. From the second round on, as_bool(e) has nothing left to do.
  bool chain(Expr& e, const char* word, bool (Translator::*part)(Expr&)) {
    if (!(this->*part)(e)) return false;
    if (!is_word(word)) return true;
    std::string sql;
    while (is_word(word)) {
      ++pos_;
      Expr r;
      if (!(this->*part)(r) || !as_bool(e) || !as_bool(r)) return false;
      sql += (sql.empty() ? "(" + e.sql : std::string()) + " " + word + " " + r.sql;
    }
    e.sql = sql + ")";
    e.param = -1;
    return true;
  }
  // NOT takes in a whole comparison: "NOT a = b" gives "(NOT (a = b))".
  bool negation(Expr& e) {
    if (is_word("NOT") || is_op("~")) {
      ++pos_;
      Nested nested(*this);
      if (too_deep() || !negation(e) || !as_bool(e)) return false;
      e.sql = "(NOT " + e.sql + ")";
      e.param = -1;
      return true;
    }
    return comparison(e);
  }
  // cmp := join [ op join ]
  bool comparison(Expr& e) {
    if (!join(e)) return false;
    static const char* ops[] = {"=", "<>", "~=", "<", ">", "<=", ">="};
    for (const char* op : ops) {
      if (!is_op(op)) continue;
      ++pos_;
      Expr r;
      if (!join(r)) return false;
      if (e.type == Type::Bool || r.type == Type::Bool) return refuse("comparación de condiciones").ok();
      if (!compatible(e, r)) return false;
      std::string o = std::string(op) == "~=" ? "<>" : op;
      e.sql = "(" + e.sql + " " + o + " " + r.sql + ")";
      e.type = Type::Bool;
      e.param = -1;
      return true;
    }
    // A lone operand passes through as it is; as_bool turns it into a test where a condition is
    // needed.
    return true;
  }
  // A text against a number compares as numbers; a date against a number value compares the
  // value as a date.
  bool compatible(Expr& a, Expr& b) {
    if (a.type == b.type) return true;
    if (a.type == Type::Date || b.type == Type::Date) {
      Expr& other = a.type == Type::Date ? b : a;
      // bind_field writes dates as text, so a date and a text are compared without conversion.
      if (other.type == Type::Text) return true;
      if (other.param >= 0 && out_.params[other.param].type != ValueType::Text) {
        SqlParam& p = out_.params[other.param];
        // A number no day number holds is no date, which matches nothing.
        const double v = p.type == ValueType::Real ? p.real : static_cast<double>(p.integer);
        // The range is checked before the cast, because converting a double that LONG can't hold
        // is undefined. A fraction is cut off: 3.7 becomes day 3.
        const LONG d = v >= 1 && v < 2147483648.0 ? static_cast<LONG>(v) : 0;
        // Changes the parameter in place, so the "?" already written and the order of the
        // parameters stay as they are.
        p = d > 0 ? SqlParam::of_text(date_text(d)) : SqlParam{};
        other.type = Type::Date;
        return true;
      }
      return refuse("comparación de una fecha con un número").ok();
    }
    Expr& text = a.type == Type::Text ? a : b;
    // The cast goes round whichever side is text: a text column T.CODE compared with 5 gives
    // "(CAST(T.CODE AS REAL) = ?)".
    text.sql = "CAST(" + text.sql + " AS REAL)";
    text.type = Type::Number;
    return true;
  }
  // join := operand { & operand }
  bool join(Expr& e) {
    if (!operand(e)) return false;
    if (!is_op("&")) return true;
    // The dialect is null only for order texts, which do not come this way.
    const std::string op = dialect_ ? dialect_->concat_operator() : "||";
    std::string sql;
    while (is_op("&")) {
      ++pos_;
      Expr r;
      if (!operand(r)) return false;
      if (!as_text(e) || !as_text(r)) return false;
      sql += (sql.empty() ? "(" + e.sql : std::string()) + " " + op + " " + r.sql;
    }
    e.sql = sql + ")";
    e.type = Type::Text;
    e.param = -1;
    return true;
  }
  // A numeric parameter has its value rewritten as text; a numeric column keeps its SQL and only
  // its type changes here.
  bool as_text(Expr& e) {
    if (e.type == Type::Bool) return refuse("una condición no se puede unir con &").ok();
    if (e.type == Type::Number && e.param >= 0) {
      SqlParam& p = out_.params[e.param];
      p = SqlParam::of_text(
          plain_number(p.type == ValueType::Real ? p.real : static_cast<double>(p.integer)));
    }
    e.type = Type::Text;
    return true;
  }
  // A bare number counts as true when it is not 0, a bare text when it is not empty.
  bool as_bool(Expr& e) {
    if (e.type == Type::Bool) return true;
    if (e.type == Type::Number)
      e.sql = "(" + e.sql + " <> 0)";
    else
      e.sql = "(" + e.sql + " <> '')";
    e.type = Type::Bool;
    e.param = -1;
    return true;
  }

  int add_param(SqlParam p) {
    out_.params.push_back(std::move(p));
    return static_cast<int>(out_.params.size()) - 1;
  }

  bool operand(Expr& e) {
    const Token t = peek();
    switch (t.kind) {
      case Tok::String:
        ++pos_;
        e = {"?", Type::Text, add_param(SqlParam::of_text(clip(t.text)))};
        return true;
      case Tok::Number:
        return number(e, false);
      case Tok::Name:
        // A name directly followed by "(" is read as a function, even if a variable has the same
        // name.
        if (is_op("(", 1)) return function(e);
        ++pos_;
        return name(t.text, e);
      case Tok::Op:
        if (t.text == "(") {
          ++pos_;
          // No brackets are written for a group, because compound expressions carry their own. The
          // inner type and param come through, so "(5)" still counts as a single parameter.
          Nested nested(*this);
          if (too_deep() || !condition(e)) return false;
          if (!is_op(")")) return refuse("falta ')'").ok();
          ++pos_;
          return true;
        }
        // A minus is accepted only as the sign of a number literal. There is no subtraction: in "5
        // - 3" the "-" is left over and refused.
        if (t.text == "-" && peek(1).kind == Tok::Number) {
          ++pos_;
          return number(e, true);
        }
        return refuse("operador inesperado '" + t.text + "'").ok();
      case Tok::Picture:
        return refuse("formato fuera de FORMAT '" + t.text + "'").ok();
      case Tok::End:
        return refuse("falta un operando al final").ok();
    }
    return false;
  }

  bool number(Expr& e, bool negative) {
    const Token t = peek();
    ++pos_;
    auto v = parse_number(t.text);
    if (!v) return refuse("número no válido '" + t.text + "'").ok();
    e = {"?", Type::Number, add_param(SqlParam::of_real(negative ? -*v : *v))};
    return true;
  }

  bool function(Expr& e) {
    std::string fname = upper(peek().text);
    std::string written = peek().text;
    pos_ += 2;  // name and '('
    Nested nested(*this);
    if (too_deep()) return false;
    Expr arg;
    if (fname != "UPPER" && fname != "LOWER" && fname != "CLIP" && fname != "FORMAT")
      return refuse("función desconocida '" + written + "'").ok();
    // The argument is a join and not a condition, so UPPER(a = b) fails at the "=" for want of a
    // closing bracket.
    if (!join(arg)) return false;
    if (fname == "FORMAT") {
      if (!is_op(",")) return refuse("FORMAT necesita un formato").ok();
      ++pos_;
      const Token pic = peek();
      // @N0n: a whole number zero-filled to n digits.
      std::string p = upper(pic.text);
      // "@N05" gives width 5 and "@N010" width 10, while "@N031" is refused below because it
      // exceeds 30. The "@" needs no check, since a Picture token starts with it.
      bool ok = pic.kind == Tok::Picture && p.size() >= 4 && p[1] == 'N' && p[2] == '0';
      for (std::size_t i = 3; ok && i < p.size(); ++i)
        ok = std::isdigit(static_cast<unsigned char>(p[i])) != 0;
      if (!ok) return refuse("formato no admitido en un filtro '" + pic.text + "'").ok();
      ++pos_;
      int width = 0;  // held at 1000, which is out of range: any run of digits reads
      for (std::size_t i = 3; i < p.size(); ++i) width = std::min(width * 10 + (p[i] - '0'), 1000);
      if (width < 1 || width > 30) return refuse("formato no admitido en un filtro '" + pic.text + "'").ok();
      if (arg.type == Type::Bool) return refuse("FORMAT de una condición").ok();
      e = {dialect_ ? dialect_->zero_fill_sql(arg.sql, width) : arg.sql, Type::Text, -1};
    } else {
      if (!as_text(arg)) return false;
      if (fname == "CLIP")
        e = {"RTRIM(" + arg.sql + ", ' ')", Type::Text, -1};
      else
        e = {fname + "(" + arg.sql + ")", Type::Text, -1};
    }
    if (!is_op(")")) return refuse("falta ')' después de " + written).ok();
    ++pos_;
    return true;
  }

  // Names with a colon are tried as columns first. If the part before it is a table of the scope,
  // a wrong column name is refused at once and not looked up as a variable; with an unknown label
  // the whole name goes to find_variable.
  bool name(const std::string& n, Expr& e) {
    if (equal_nocase(n, "AND") || equal_nocase(n, "OR") || equal_nocase(n, "NOT"))
      return refuse("falta un operando antes de '" + n + "'").ok();
    auto colon = n.find(':');
    if (colon != std::string::npos) {
      std::string label = n.substr(0, colon);
      for (const TableDef* t : scope_.tables())
        if (equal_nocase(t->label(), label)) return column(n, e);
    }
    Variable* v = scope_.find_variable(n);
    if (!v) return refuse("campo o variable desconocida '" + n + "'").ok();
    VarInfo info = v->info();
    // The value is read now, during translation, so a later change of the variable does not reach
    // the finished condition.
    if (info.is_text())
      e = {"?", Type::Text, add_param(SqlParam::of_text(clip(v->text())))};
    else
      e = {"?", Type::Number, add_param(SqlParam::of_real(v->real()))};
    return true;
  }

  bool column(const std::string& n, Expr& e) {
    for (const TableDef* t : scope_.tables()) {
      auto colon = n.find(':');
      if (colon == std::string::npos || !equal_nocase(t->label(), n.substr(0, colon))) continue;
      int i = t->column_index(n);
      if (i < 0) break;
      const ColumnDef& c = t->column_at(static_cast<std::size_t>(i));
      // Time columns count as Text, in line with bind_field, which writes them as text.
      Type ty = c.kind == ColumnKind::Real || c.kind == ColumnKind::Integer ? Type::Number
                : c.kind == ColumnKind::Date                                ? Type::Date
                                                                            : Type::Text;
      // Written with the definition's spelling and not the filter's, so none of the filter's own
      // characters reach the SQL here.
      e = {t->label() + "." + c.name, ty, -1};
      return true;
    }
    return refuse("campo desconocido '" + n + "'").ok();
  }

  // A view of the caller's text, as scope_ and out_ are references: a Translator must not outlive
  // the call that makes it.
  std::string_view text_;
  const FilterScope& scope_;
  const Connection* dialect_;
  SqlCondition& out_;
  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  Status fail_;
};

Status check_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    return Status::error(kInvalidFilter, "el texto contiene un carácter nulo");
  if (char_count(text) > kMaxStatementChars)
    return Status::error(kInvalidFilter,
                         "el texto supera " + std::to_string(kMaxStatementChars) + " caracteres");
  return Status::success();
}

}  // namespace

Status translate_filter(std::string_view text, const FilterScope& scope, const Connection& dialect,
                        SqlCondition& out) {
  out = {};
  if (Status st = check_text(text); !st.ok()) return st;
  // A blank filter succeeds with empty SQL, so the caller must leave out the WHERE part in that
  // case.
  if (clip(trim_left(text)).empty()) return Status::success();
  Translator t(text, scope, &dialect, out);
  Status st = t.run();
  // Parameters are added while parsing, so a refused filter may have left some behind; clearing
  // keeps them from being bound.
  if (!st.ok()) out = {};
  return st;
}

Status translate_order(std::string_view text, const FilterScope& scope, std::string& out) {
  out.clear();
  if (Status st = check_text(text); !st.ok()) return st;
  if (clip(trim_left(text)).empty()) return Status::success();
  // Translator needs a condition to refer to, but order only looks up columns, which add no
  // parameters.
  SqlCondition unused;
  Translator t(text, scope, nullptr, unused);
  // After a refusal, out can still hold the items accepted before it, so check the status before
  // using the text.
  return t.order(out);
}

}  // namespace rt::data
