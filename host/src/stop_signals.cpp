/*
 * Turns the first stop signal into a request that running code can check for, and a second one, of
 * the same kind or not, into that signal's default action.
 */
#include "stop_signals.h"

#include <signal.h>

#include "rt/stop.h"

namespace host {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_stop_signal(int sig) {
  if (rt::stop_requested() != 0) {
    // Asked twice: the program ends now, as the signal would have ended it.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    // The signal stays blocked while its handler runs, so the raised one takes effect on this
    // return.
    return;
  }
  rt::request_stop(sig);
}

}  // namespace

void ignore_file_size_signal() {
  ::signal(SIGXFSZ, SIG_IGN);
}

void install_stop_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kStopSignals) ::sigaction(sig, &sa, nullptr);
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "la señal " + std::to_string(signal);
  }
}

}  // namespace host
