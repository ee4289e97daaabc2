// Field expressions: labels joined by "&" read the calling thread's fields; anything else cannot be
// evaluated.
#include "rt/data/expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "rt/global.h"
#include "rt/text.h"

namespace {

// Two fields of a record buffer that every thread has its own copy of.
struct Buffer {
  rt::CString<21> AREA;
  rt::CString<21> DPTO;
  rt::REAL HORAS = 0;
};
// const covers the handle only: get() still gives a Buffer that can be written.
const rt::ThreadLocal<Buffer> buffer;

// Holds a pointer to member, not an address. Each call goes through buffer.get() on the calling
// thread, so one registered object serves all threads, each with its own values.
template <class T>
class ThreadField final : public rt::Variable {
 public:
  explicit ThreadField(T Buffer::*m) : m_(m) {}
  rt::VarInfo info() const override { return rt::ValueTraits<T>::info(); }
  std::string text() const override { return rt::ValueTraits<T>::to_text(buffer.get().*m_); }
  bool set_text(std::string_view s) override { return rt::ValueTraits<T>::from_text(buffer.get().*m_, s); }
  double real() const override { return rt::ValueTraits<T>::to_real(buffer.get().*m_); }
  void set_real(double d) override { rt::ValueTraits<T>::from_real(buffer.get().*m_, d); }

 private:
  T Buffer::*m_;
};

class ExpressionTest : public ::testing::Test {
 protected:
  // The registry gets pointers to members of this fixture, so TearDown must unregister them before
  // they die. The values set here reach the main thread's buffer alone.
  void SetUp() override {
    rt::data::register_field("TST:AREA", &area_);
    rt::data::register_field("TST:DPTO", &dpto_);
    rt::data::register_field("TST:HORAS", &horas_);
    buffer.get().AREA = "10";
    buffer.get().DPTO = "200";
    buffer.get().HORAS = 8.5;
  }
  void TearDown() override {
    rt::data::unregister_field("TST:AREA", &area_);
    rt::data::unregister_field("TST:DPTO", &dpto_);
    rt::data::unregister_field("TST:HORAS", &horas_);
  }
  ThreadField<rt::CString<21>> area_{&Buffer::AREA};
  ThreadField<rt::CString<21>> dpto_{&Buffer::DPTO};
  ThreadField<rt::REAL> horas_{&Buffer::HORAS};
};

// A value is the texts of the parts set one after another, with no arithmetic: 8.5 and "10" give
// "8.510". An empty part, as in "TST:AREA&", spoils the whole expression.
TEST_F(ExpressionTest, LabelsJoinedByAmpersandAndNothingElse) {
  struct Case {
    const char* expression;
    std::optional<std::string> value;
  } cases[] = {
      {"TST:AREA", "10"},
      {"TST:AREA&TST:DPTO", "10200"},
      {"tst:dpto & tst:area", "20010"},  // any case, blanks around a part
      {"TST:HORAS&TST:AREA", "8.510"},
      {"TST:AREA&TST:AREA&TST:AREA", "101010"},
      {"", std::nullopt},
      {"TST:AREA&", std::nullopt},
      {"&TST:AREA", std::nullopt},
      {"TST:NADA", std::nullopt},  // a label that names no field
      {"GLO:EMPRESA", std::nullopt},
      {"TST.AREA", std::nullopt},
      {"AREA", std::nullopt},
      {"TST:AREA+TST:DPTO", std::nullopt},
      {"'x'&TST:AREA", std::nullopt},
      {"UPPER(TST:AREA)", std::nullopt},
      {"TST:AREA,TST:DPTO", std::nullopt},
      {"TST:AREA;DROP TABLE ACU", std::nullopt},
      {"TST::AREA", std::nullopt},
      {"1ST:AREA", std::nullopt},
  };
  // Compares optionals, so "cannot be evaluated" (nullopt) is not the same as an empty text.
  for (const Case& c : cases) EXPECT_EQ(rt::data::evaluate_fields(c.expression), c.value) << c.expression;
}

TEST_F(ExpressionTest, EachThreadReadsItsOwnBuffer) {
  std::optional<std::string> other;
  std::thread t([&] {
    // AREA alone is set on this thread; its DPTO is still blank. An empty field adds nothing but
    // is no error, so the result is "77", not "77200".
    buffer.get().AREA = "77";
    other = rt::data::evaluate_fields("TST:AREA&TST:DPTO");
  });
  t.join();
  EXPECT_EQ(other, "77");
  EXPECT_EQ(rt::data::evaluate_fields("TST:AREA&TST:DPTO"), "10200");
}

}  // namespace
