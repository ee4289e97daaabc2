// Signals of a batch run. SIGINT, SIGTERM and SIGHUP ask every running report to stop as its
// "Cancel" does, between rows (rt::request_stop with the signal's number); a second one ends the
// program at once. SIGXFSZ is ignored, so that a file-size limit is a write error the run reports,
// like a full disk.
#pragma once

#include <string>

namespace host {

void ignore_file_size_signal();
void install_stop_signals();
// "SIGTERM"
std::string signal_name(int signal);

}  // namespace host
