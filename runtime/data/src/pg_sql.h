// Text work for the PostgreSQL engine that needs no server: placeholders and the connection string.
#pragma once

#include <string>
#include <string_view>

#include "rt/data/status.h"

namespace rt::data::pg {

// Numbers the `?` placeholders as $1, $2, ... outside literals, quoted names and comments, and
// refuses anything after the statement but blanks and a final ";". `params` gets their count.
Status number_placeholders(std::string_view sql, std::string& out, int& params);

// Whether the statement returns rows (SELECT, WITH, VALUES, TABLE), so it can run as a cursor.
bool is_query(std::string_view sql);

// The number of rows a final "LIMIT n" allows (such statements need no cursor); -1 without one.
long final_limit(std::string_view sql);

// The connection string as given in the settings, split into the libpq text, the password file
// named by the keyword `zelk_password_file` and the schema named by `zelk_schema` (both taken out;
// the schema must be a plain identifier).
struct ConnectionText {
  std::string conninfo;
  std::string password_file;
  std::string schema;
};
Status split_connection_text(std::string_view target, ConnectionText& out);

}  // namespace rt::data::pg
