// The process-wide database setting and one connection per thread, opened on first use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rt/data/backend.h"

namespace rt::data {

// Set by the host before any procedure runs (and by tests). Attached database names must be
// plain identifiers; a bad name is refused and the setting is left as it was. Threads that
// already hold a connection open a new one on their next use.
Status configure(Kind kind, std::string target, std::vector<AttachedDatabase> attached = {});
Settings current_settings();

// The calling thread's connection (null with the reason in `st` when it cannot be opened).
std::shared_ptr<Connection> thread_connection(Status& st);
// Drops the calling thread's connection; open cursors keep it alive until they end.
void close_thread_connection();

// A plain identifier: letters, digits and '_', not starting with a digit.
bool is_plain_identifier(std::string_view s);

}  // namespace rt::data
