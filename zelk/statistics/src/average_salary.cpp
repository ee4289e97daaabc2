/*
 * Checks the values of an average-salary run, counts the days of its range, and keeps a per-thread
 * chain of progress-bar followers, each of which puts back the one before it when destroyed.
 */
#include "zelk/average_salary.h"

#include "rt/date.h"

namespace zelk {

namespace {
thread_local ProgressBarFollower* followed = nullptr;
}  // namespace

// Every check runs, so the number of the last failing one is returned: with 3 and 5 failing, 5.
int ValidateAverageSalary(const AverageSalaryValues& v) {
  int failed = 0;
  const bool checks[] = {rt::clip(v.agrupa).empty(),
                         rt::clip(v.agrupa_hr).empty() && v.denomina <= 0,
                         rt::clip(v.e_d).empty(),
                         rt::clip(v.e_h).empty(),
                         v.f_d <= 0,
                         v.f_h <= 0};
  for (int n = 1; n <= 6; ++n)
    if (checks[n - 1]) failed = n;
  return failed;
}

// Both ends count. From 15 January to 14 March the 360-day form gives 2 * 30 + 14 - 15 + 1 = 60.
rt::LONG AverageDays(rt::LONG from, rt::LONG to, bool calendar_360) {
  if (!calendar_360) return to - from + 1;
  return (rt::year_of(to) - rt::year_of(from)) * 360 + (rt::month_of(to) - rt::month_of(from)) * 30 +
         rt::day_of(to) - rt::day_of(from) + 1;
}

ProgressBarFollower::ProgressBarFollower(rt::ui::Window& window, int bar)
    : outer_(followed), window_(window), bar_(bar) {
  followed = this;
}

ProgressBarFollower::~ProgressBarFollower() {
  followed = outer_;
}

void ShowFollowedProgress() {
  if (!followed || !followed->window_.is_open()) return;
  followed->window_.display(followed->bar_);
  followed->window_.flush();
}

}  // namespace zelk
