// The demo writer's parts: a deterministic random source, a typed row writer per table, and the
// generator that both demo sources fill.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rt/data/backend.h"
#include "rt/data/file.h"
#include "vord55/demo.h"
#include "vord55/vord55.h"

namespace vord55::demo {

// "G" + number, without the temporary that trips GCC 12's -Wrestrict.
inline std::string tag(const char* prefix, long long n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// splitmix64: the same sequence on every machine and compiler.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  bool chance(double p) { return unit() < p; }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[next() % v.size()];
  }

 private:
  std::uint64_t s_;
};

// Rows of one table through one prepared INSERT: fill `rec`, then add().
template <class R>
class Writer {
 public:
  Writer(rt::data::Connection& c, rt::data::Status& st, std::uint64_t& rows) : st_(st), rows_(rows) {
    const rt::data::TableDef& d = R::table();
    std::string cols, params;
    for (std::size_t i = 0; i < d.columns().size(); ++i) {
      cols += (i ? ", " : "") + d.columns()[i].name;
      params += i ? ", ?" : "?";
    }
    if (st_.ok())
      cur_ = c.prepare("INSERT INTO " + d.label() + " (" + cols + ") VALUES (" + params + ")", st_);
  }
  R rec;
  void clear() { R::table().clear(&rec); }
  void add() {
    if (!st_.ok() || !cur_) return;
    const rt::data::TableDef& d = R::table();
    for (std::size_t i = 0; i < d.columns().size(); ++i)
      rt::data::bind_field(d, &rec, static_cast<int>(i), *cur_, static_cast<int>(i));
    if (cur_->step() == rt::data::Step::Error) st_ = cur_->status();
    cur_->reset();
    ++rows_;
  }

 private:
  rt::data::Status& st_;
  std::uint64_t& rows_;
  std::unique_ptr<rt::data::Cursor> cur_;
};

struct Concept {
  std::string code, name;
  char kind;      // 'S' salary, 'H' hours, 'P' percent of salary, 'F' fixed, 'E' in kind, 'C' company
  double factor;  // hours factor, percent or amount
  bool earning;
};

struct Period {
  int payroll;  // index into the payrolls
  std::string ano, mes, periodo;
  rt::LONG f_ini, f_fin;
};

struct Employee {
  std::string code, apellido, nombre, ccosto, dpto, area;
  int payroll;
  double salary;
  rt::LONG f_ingreso;
  rt::LONG f_retiro;          // 0: active
  std::vector<int> concepts;  // indexes into concepts
  std::string second_cc;      // cost centre a part of the pay is distributed to (empty: none)
  char sexo;
  EMP_Record row;  // as written: ACU takes its classification columns from it
};

struct Generator {
  Generator(rt::data::Connection& conn, rt::data::Status& status, DemoStats& s, int sc)
      : c(conn), st(status), stats(s), scale(sc) {}
  rt::data::Connection& c;
  rt::data::Status& st;
  DemoStats& stats;
  int scale;
  Rng rng{20240611};
  std::vector<Concept> concepts;
  std::vector<Period> periods;
  std::vector<Employee> employees;
  std::vector<std::string> cost_centres;
  std::vector<std::string> cost_centre_names;
  std::vector<std::string> departments;

  // demo_reference.cpp
  void reference_tables();
  void cost_centre_code_table();
  void concepts_and_groupings();
  void accounting();
  void system_variables();
  void equipment_and_generic_tables();
  void reference_listing_rows();
  void calendar_listing_rows();
  // demo_classification.cpp
  void classification_tables();
  // demo_definitions.cpp
  void definition_listing_rows();
  // demo_payroll.cpp
  void payrolls_and_calendars();
  void employees_and_history();
  void accumulated_values();
};

}  // namespace vord55::demo
