// The process of a report on its own: the walk's outcomes, the estimate of its length and the
// progress along a text key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rptcls_fixture.h"
#include "rt/error.h"
#include "rt/process.h"
#include "rt/step_string.h"

namespace {

using rt::ProcessClass;
using rt::StepStringClass;
using Outcome = rt::ProcessClass::Outcome;

// The result is the key's distance from the first limit as a share of the whole range, rounded to
// the nearest percent: from A to z, "a" is 26 of 51 steps, 50.98, so 51. With the limits reversed
// the distance runs the other way: N is 12 of 25 steps from Z, so 48. Keys outside the limits give
// 0 or 100.
TEST(StepString, PlaceOfAKeyBetweenTheFirstAndTheLast) {
  struct Case {
    rt::BYTE chars, depth;
    const char *first, *last, *value;
    int percent;
  } cases[] = {
      {5, 3, "A", "Z", "A", 0},
      {5, 3, "A", "Z", "Z", 100},
      {5, 3, "A", "Z", "N", 52},     // 13 of 25 steps
      {5, 3, "A", "Z", "n", 52},     // case ignored
      {5, 3, "AA", "AZ", "AM", 48},  // the second character tells them apart
      {5, 3, "0100", "0900", "0500", 50},
      {5, 3, "0100", "0900", "0000", 0},  // before the first: 0
      {5, 3, "0100", "0900", "9999", 100},
      {5, 3, "Z", "A", "N", 48},           // a walk in descending order
      {5, 1, "AA", "AZ", "AM", 0},         // one character: no range
      {13, 3, "A", "z", "a", 51},          // case-sensitive: a..z after A..Z
      {5, 3, "A  ", "Z", "A", 0},          // blanks are below every letter
      {0, 2, "\x01", "\xff", "\x80", 50},  // every byte
  };
  for (const Case& c : cases) {
    StepStringClass s;
    s.Init(c.chars, c.depth);
    s.SetLimit(c.first, c.last);
    EXPECT_EQ(int{s.GetPercentile(c.value)}, c.percent) << c.first << ".." << c.last << " " << c.value;
  }
  StepStringClass s;
  s.Init(5, 3);
  // Without limits, or with equal ones, there is no distance to divide by, so no range is reported
  // and the percentile stays 0.
  EXPECT_FALSE(s.HasRange());
  EXPECT_EQ(s.GetPercentile("M"), 0);
  s.SetLimit("ABC", "ABC");
  EXPECT_FALSE(s.HasRange());
  s.Kill();
  EXPECT_FALSE(s.inited());
}

// A process walked by hand, as the report manager does.
class Walker : public ProcessClass {
 public:
  std::vector<std::string> taken;
  // Codes that break off the walk at different points: end_at acts in ValidateRecord, before the
  // record is taken, so that record is not in taken; stop_at acts in TakeRecord, after it was
  // noted, so that record is.
  std::string stop_at, end_at;
  // The end is tested before the value, so a record carrying end_at ends the walk even when its
  // value is negative.
  int ValidateRecord() override {
    if (rptcls::CON().CODIGO == end_at) return kRecordOutOfRange;
    return rptcls::CON().VALOR < 0 ? kRecordFiltered : kRecordOK;
  }
  // The base class takes the record first and its level is passed on, except at stop_at, where
  // Fatal replaces it.
  int TakeRecord() override {
    int level = ProcessClass::TakeRecord();
    taken.push_back(rptcls::CON().CODIGO.str());
    return rptcls::CON().CODIGO == stop_at ? rt::Level::Fatal : level;
  }
  // Steps until an outcome is neither Taken nor Filtered. That last outcome is kept too, so the
  // list is one longer than the number of records passed.
  std::vector<Outcome> walk() {
    std::vector<Outcome> out;
    for (;;) {
      out.push_back(Step());
      if (out.back() != Outcome::Taken && out.back() != Outcome::Filtered) return out;
    }
  }
};

// The order of the members matters: the database exists before the view is made over its table,
// and the walker, declared last, is destroyed before the view and the progress byte it was given.
class ProcessTest : public ::testing::Test {
 protected:
  rptcls::TestDb db;
  rt::data::View view{rptcls::Access_CON()};
  rt::BYTE progress = 0;
  Walker w;
};

TEST_F(ProcessTest, TheWalkTakesValidatesAndEnds) {
  w.Init(view, nullptr, 0, &progress);
  w.AddSortOrder(rptcls::CON_CONLLAVE());
  w.SetFilter("CON:GRUPO = 'C'");
  ASSERT_TRUE(w.Open().ok()) << w.status().message();
  // The estimate counts what the filter admits and knows nothing of ValidateRecord: 6 records
  // here, though 0020 is later left out. Hence 7 outcomes, 6 read and 5 taken.
  EXPECT_EQ(w.RecordsToProcess(), 6);
  auto out = w.walk();
  EXPECT_EQ(out.size(), 7u);
  EXPECT_EQ(out[2], Outcome::Filtered);  // 0020 is negative
  EXPECT_EQ(out.back(), Outcome::Exhausted);
  EXPECT_EQ(w.taken, (std::vector<std::string>{"0018", "0019", "0021", "0022", "0023"}));
  EXPECT_EQ(w.RecordsRead(), 6);
  EXPECT_EQ(w.RecordsTaken(), 5);
  EXPECT_EQ(progress, 100);
}

TEST_F(ProcessTest, OutOfRangeEndsAndAFatalRecordStops) {
  w.Init(view, nullptr, 0, &progress);
  w.AddSortOrder(rptcls::CON_CONLLAVE());
  w.end_at = "0004";
  ASSERT_TRUE(w.Open().ok());
  EXPECT_EQ(w.walk().back(), Outcome::Exhausted);
  EXPECT_EQ(w.taken, (std::vector<std::string>{"0001", "0002", "0003"}));

  w.taken.clear();
  w.end_at.clear();
  w.stop_at = "0002";
  // Opening again restarts the walk at the first record without a new Init. The list of taken
  // codes belongs to the test's class, so it has to be cleared by hand.
  ASSERT_TRUE(w.Open().ok());
  EXPECT_EQ(w.walk().back(), Outcome::Stopped);
  EXPECT_EQ(w.taken, (std::vector<std::string>{"0001", "0002"}));
}

TEST_F(ProcessTest, ARefusedFilterFailsToOpen) {
  w.Init(view, nullptr, 0, &progress);
  w.SetFilter("CON:NADA = 1");
  rt::data::Status st = w.Open();
  EXPECT_FALSE(st.ok());
  EXPECT_NE(st.message().find("NADA"), std::string::npos) << st.message();
  EXPECT_FALSE(w.opened());
  // Stepping a process that never opened is answered with Failed, so a caller that ignored the
  // status of Open still leaves its loop.
  EXPECT_EQ(w.Step(), Outcome::Failed);
}

TEST_F(ProcessTest, ProgressAlongTheKeyInEitherOrder) {
  // digits only, four of them: 0003..0013 are 11 steps apart, 0008 is 5 from one end and 6 from
  // the other
  struct Case {
    const char* order;
    int middle;
  } cases[] = {{"CON:CODIGO", 45}, {"-CON:CODIGO", 55}};
  for (const auto& [order, middle] : cases) {
    // The stepper is declared before the walker that receives its address, so it outlives it. Both
    // are new for each order.
    StepStringClass stepper;
    stepper.Init(StepStringClass::kDigits, 4);
    Walker walker;
    walker.Init(view, nullptr, 0, &progress, &stepper, "CON:CODIGO");
    walker.SetOrder(order);
    walker.SetFilter("CON:CODIGO >= '0003' AND CON:CODIGO <= '0013'");
    ASSERT_TRUE(walker.Open().ok());
    std::vector<int> seen;
    while (walker.Step() == Outcome::Taken) seen.push_back(progress);
    ASSERT_EQ(seen.size(), 11u) << order;
    EXPECT_EQ(seen.front(), 0) << order;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << order;
    // The sixth record is 0008 in both orders. Upwards it is 5 of 11 steps, 45.45, so 45;
    // downwards it is 6 of 11, 54.55, so 55.
    EXPECT_EQ(seen[5], middle) << order;
    EXPECT_EQ(seen.back(), 99) << order;  // 100 only when the view is exhausted
    EXPECT_EQ(progress, 100) << order;
  }
}

TEST_F(ProcessTest, WithoutAStepperProgressCountsTheRecords) {
  w.Init(view, nullptr, 0, &progress);
  w.SetFilter("CON:GRUPO = 'A' OR CON:GRUPO = 'B'");
  ASSERT_TRUE(w.Open().ok());
  EXPECT_EQ(w.RecordsToProcess(), 17);
  std::vector<int> seen;
  while (w.Step() == Outcome::Taken) seen.push_back(progress);
  ASSERT_EQ(seen.size(), 17u);
  // Counted progress drops the fraction, unlike the key's percentile: 1 / 17 is 5.88 and shows 5,
  // 9 / 17 is 52.94 and shows 52. The last record would reach 100 but is held at 99 until the view
  // is exhausted.
  EXPECT_EQ(seen[0], 5);   // 1 of 17
  EXPECT_EQ(seen[8], 52);  // 9 of 17
  EXPECT_EQ(seen[16], 99);
}

TEST_F(ProcessTest, TheProceduresBoundNamesServeTheFilterAndTheEstimate) {
  rt::CString<3> grupo("B");
  rt::Bindings names;
  names.bind_value("LOC:GRUPO", grupo);
  w.Init(view, nullptr, 0, &progress);
  // The names must be set before Open, which resolves LOC:GRUPO in the filter. The estimate of 9
  // shows that counting resolves it as well.
  w.SetBindings(&names);
  w.SetFilter("CON:GRUPO = LOC:GRUPO");
  ASSERT_TRUE(w.Open().ok()) << w.status().message();
  EXPECT_EQ(w.RecordsToProcess(), 9);
  // Nine records of group B and the final Exhausted.
  EXPECT_EQ(w.walk().size(), 10u);
  EXPECT_EQ(w.taken.front(), "0009");
}

}  // namespace
