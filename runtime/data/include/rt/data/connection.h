// The process-wide database setting and one connection per thread, opened on first use.
#pragma once

#include <functional>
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

// What happens when a statement finds the database server unreachable or gone (the status names
// the server): called on that thread once the operation is undone, before its status is returned.
// The host makes it stop the procedure running there (it throws rt::RuntimeStop), so that no
// report goes on and presents what it wrote as complete. None by default: the status says it. A
// handler that returns may hear one failure twice (the connection, then the file).
using ServerLostHandler = std::function<void(const Status&)>;
void set_server_lost_handler(ServerLostHandler handler);
// Calls the handler for a status with server_lost set.
void notice_server_lost(const Status& st);

// Told every statement set on a file (File::set_sql), as the driver gets it, on the thread that
// runs it, before it runs. None by default; the batch host can keep them in a file.
using StatementObserver = std::function<void(std::string_view statement)>;
void set_statement_observer(StatementObserver observer);
void notice_statement(std::string_view statement);

// A plain identifier: letters, digits and '_', not starting with a digit.
bool is_plain_identifier(std::string_view s);

}  // namespace rt::data
