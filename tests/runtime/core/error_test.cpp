/*
 * Follows an error report from report() to the places where it ends up. The procedure name set at
 * that moment is stamped on it, it becomes the last error, it is recorded in a status object, and
 * it goes to the sink. With no sink installed it is printed to stderr and kept in a list of
 * limited length. Init chooses the status; without it, or once that status is gone, the calling
 * thread's own status takes the record.
 */
#include "rt/error.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ErrorClass, ReportsCarryTheProcedureNameAndGoToTheSink) {
  rt::ErrorStatusClass status;
  rt::ErrorClass errors;
  errors.Init(status);
  std::vector<rt::ErrorReport> seen;
  errors.set_sink([&](const rt::ErrorReport& r) { seen.push_back(r); });

  errors.SetProcedureName("wel:acu610r");
  EXPECT_EQ(errors.procedure_name(), "wel:acu610r");
  // report hands its level back, so a caller can report and return in one expression.
  EXPECT_EQ(errors.report(rt::Level::Fatal, 2, "No se encuentra el archivo", "ACU"), rt::Level::Fatal);
  errors.SetProcedureName();
  EXPECT_EQ(errors.procedure_name(), "");
  EXPECT_EQ(errors.report(rt::Level::Notify, 35, "Registro no encontrado"), rt::Level::Notify);

  ASSERT_EQ(seen.size(), 2u);
  // The first report keeps its name although the name was cleared later, so it holds the name as
  // it was when reported.
  EXPECT_EQ(seen[0].procedure, "wel:acu610r");
  EXPECT_EQ(seen[0].code, 2);
  EXPECT_EQ(seen[0].level, rt::Level::Fatal);
  EXPECT_EQ(seen[0].file, "ACU");
  EXPECT_EQ(seen[0].text, "No se encuentra el archivo");
  EXPECT_EQ(seen[1].procedure, "");

  // The last error is kept for the manager and in the status it was given.
  EXPECT_EQ(errors.last_error().code, 35);
  EXPECT_EQ(status.last().code, 35);
  EXPECT_EQ(status.count(), 2u);
  errors.clear_last_error();
  EXPECT_EQ(errors.last_error().code, 0);
  status.clear();
  EXPECT_EQ(status.count(), 0u);
  EXPECT_TRUE(errors.recorded().empty());  // a sink was installed: nothing kept by the default
}

TEST(ErrorClass, DefaultSinkKeepsTheNewestReports) {
  rt::ErrorClass errors;
  errors.SetProcedureName("wel:test");
  testing::internal::CaptureStderr();
  // Codes run from 1 to the limit plus 5, so the five oldest drop out and code 6 becomes the first
  // one kept.
  for (std::size_t i = 0; i < rt::ErrorClass::kRecordedLimit + 5; ++i)
    errors.report(rt::Level::GoOn, static_cast<int>(i) + 1, "texto");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error 1 [wel:test]: texto"), std::string::npos);
  auto kept = errors.recorded();
  ASSERT_EQ(kept.size(), rt::ErrorClass::kRecordedLimit);
  EXPECT_EQ(kept.front().code, 6);
  EXPECT_EQ(kept.back().code, static_cast<int>(rt::ErrorClass::kRecordedLimit) + 5);
  errors.clear_recorded();
  EXPECT_TRUE(errors.recorded().empty());

  // Without Init the reports go to the thread's own status.
  std::size_t before = rt::thread_error_status().count();
  // An empty sink keeps the report off stderr. Only the growth of the count is checked, since the
  // thread's status may hold records from earlier tests.
  errors.set_sink([](const rt::ErrorReport&) {});
  errors.report(rt::Level::GoOn, 99, "x");
  EXPECT_EQ(rt::thread_error_status().count(), before + 1);
  EXPECT_EQ(rt::thread_error_status().last().code, 99);
}

TEST(ErrorClass, AStatusThatIsGoneIsNotWrittenTo) {
  rt::ErrorClass errors;
  errors.set_sink([](const rt::ErrorReport&) {});
  {
    // The block ends this status while errors still has it from Init, so a plain pointer kept
    // there would dangle at the next report.
    rt::ErrorStatusClass short_lived;
    errors.Init(short_lived);
    errors.report(rt::Level::GoOn, 1, "a");
    EXPECT_EQ(short_lived.count(), 1u);
  }
  // Reporting after the status was destroyed falls back to the thread's status (no use after free:
  // AddressSanitizer watches this).
  errors.report(rt::Level::GoOn, 2, "b");
  EXPECT_EQ(rt::thread_error_status().last().code, 2);
}

TEST(ErrorStatus, ThreadStatusIsMadeAndDestroyedOnDemand) {
  rt::make_thread_error_status();
  EXPECT_TRUE(rt::has_thread_error_status());
  rt::destroy_thread_error_status();
  EXPECT_FALSE(rt::has_thread_error_status());
  // The first use after the destruction makes a new status, which starts empty: the count is 1
  // whatever the old one held.
  rt::thread_error_status().record({rt::Level::GoOn, 7, "t", "", ""});
  EXPECT_TRUE(rt::has_thread_error_status());
  EXPECT_EQ(rt::thread_error_status().count(), 1u);
}

}  // namespace
