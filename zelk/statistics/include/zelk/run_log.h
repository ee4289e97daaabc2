// The run log RRU: the text file in which the average-salary and monthly-statistics runs and the
// web host's average-salary detail write their incidents and trace lines, one line each.
//
// Each running procedure has a log of its own (vord55::Relate_RRU of its thread: the file of the
// settings, or a numbered one when another run holds that), so two logged runs at once never
// empty or append to each other's file, and a log shown is always the one its run wrote. The log
// holds employee codes, names and whole statements: it lives in the user's private output folder.
//
//   RunReportWithLog(window()->id(), "Para el proceso de Generación de Promedio Zelk:WinPromedio ",
//                    [] { call_procedure("ZELK:RPTPROMEDIO"); });
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "rt/text.h"
#include "rt/ui/display.h"
#include "rt/ui/event.h"

namespace zelk {

// Leaves this thread's log open and empty.
void ResetRunLog();

// Appends one line (cut at 1500 characters) to this thread's log. A line that cannot be appended
// is told once per run (a box; in web-host mode nothing may be shown) and the run goes on; the
// answer is then false.
bool AppendRunLog(std::string_view text);

// How the lines write a date ("d6."; no date: nothing) and a REAL (its plain number).
std::string RunLogDate(rt::LONG day);
std::string RunLogNumber(double value);

// Lines this thread could not append so far (a web call compares the count before and after).
long RunLogFailures();

// The window routine of a logged run: the log emptied, the two heading lines (the heading text
// with today's date, then the user and the company), the report called on this thread; when the
// report added no line the log is emptied again and nothing is shown, otherwise GLO:NOMBRE_RRU
// names it, it is recorded as a file of the run, offered through the Display and handed to the
// desktop's opener.
void RunReportWithLog(rt::ui::WindowId window, std::string_view heading, const std::function<void()>& report);

// The log of a logged report run without its window (the host runs the report alone): when no log
// is open on the thread as the report opens its files, the report opens its own, empties it and
// records it as a file of the run; when it closes its files it closes that log and, when the report
// wrote lines into it, offers it through the Display. Under its window the report writes into the
// window's log and leaves it alone.
class ReportRunLog {
 public:
  void Open();
  void Close();

 private:
  bool own_ = false;
};

// The Display of a web-host call's thread: nothing is shown; every box becomes a run-log line and
// is answered with its default button, a window is closed as soon as it waits, a preview is
// closed unseen.
std::shared_ptr<rt::ui::Display> MakeRunLogDisplay();

}  // namespace zelk
