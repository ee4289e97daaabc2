// The average-salary calculation: the window's check of its values, the days an employee's range
// counts, and the window's progress bar that its report advances on the same thread.
#pragma once

#include <string>

#include "rt/text.h"
#include "rt/ui/window.h"

namespace zelk {

// What "Informe" of the average-salary window checks.
struct AverageSalaryValues {
  std::string agrupa, agrupa_hr, e_d, e_h;
  rt::REAL denomina = 0;
  rt::LONG f_d = 0, f_h = 0;
};
// Every check is made and the highest failing number is the answer (0: none fails): 1 no value
// grouping, 2 no hours grouping and a denominator of 0 or less, 3 no first employee, 4 no last
// employee, 5 no first date, 6 no last date.
int ValidateAverageSalary(const AverageSalaryValues& v);

// The days from `from` to `to`, both counted. On the 360-day calendar ("C") every month counts 30
// days between the two dates, and the days of the two months as they are (a 31st counts 31,
// February is not filled up).
rt::LONG AverageDays(rt::LONG from, rt::LONG to, bool calendar_360);

// While a window's report runs on the window's thread, the window's progress bar follows
// GLO:TREG: the window names its bar for the run, the report shows each new value.
class ProgressBarFollower {
 public:
  ProgressBarFollower(rt::ui::Window& window, int bar);
  ~ProgressBarFollower();
  ProgressBarFollower(const ProgressBarFollower&) = delete;
  ProgressBarFollower& operator=(const ProgressBarFollower&) = delete;

 private:
  ProgressBarFollower* outer_;
  rt::ui::Window& window_;
  int bar_;
  friend void ShowFollowedProgress();
};
// Shows GLO:TREG in the bar of the window whose report runs on this thread; nothing when none.
void ShowFollowedProgress();

}  // namespace zelk
