// A stop asked from outside the procedures (a signal to the program, a time limit): every running
// report stops as its "Cancel" does, between rows. Safe to ask from a signal handler.
#pragma once

namespace rt {

// `cause` is not 0: the signal's number, or the caller's own code.
void request_stop(int cause) noexcept;
// The cause of the stop asked, 0 when none was.
int stop_requested() noexcept;
void clear_stop_request() noexcept;

}  // namespace rt
