// SQL text: the literal form of a value, the concatenation operator check, and the checks a
// statement passes before it reaches the driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/data/status.h"

namespace rt::data {

// Longest statement, filter or order text (the buffers hold 10040 with the terminator).
inline constexpr std::size_t kMaxStatementChars = 10039;

// 'text' with every quote doubled: a value can never end the literal. A NUL is refused
// (nullopt): no driver keeps the rest of the text after it.
std::optional<std::string> sql_literal(std::string_view text);

// A date (day number) as a literal that compares with the database's date columns: 'YYYY-MM-DD',
// the form both engines store; NULL for no date (0), which no comparison matches.
std::string date_literal(long day);

// Whether `op` (trailing blanks removed) is the concatenation operator of the database in use.
// Only a known operator may be pasted between column names; any other value is refused.
bool is_concat_operator(std::string_view op);
// The operator itself, or an error naming the refused value.
Status check_concat_operator(std::string_view op);

// The statement as the driver gets it: checked for length and NUL, with `db..TABLE` rewritten to
// `db.TABLE` for a database of the allow-list; any other `x..TABLE` is refused. Nothing else in
// the text is changed.
Status prepare_statement_text(std::string_view statement, std::string& out);

// The part of a statement that decides which rows it gives, for counting them: without blanks
// and ';' at its end, and without the outer query's last ORDER BY (found outside literals, quoted
// names, comments and parentheses) unless LIMIT, OFFSET, FETCH or FOR follows it. A text that
// holds a second statement comes back only without its end.
std::string_view rows_part(std::string_view statement);

}  // namespace rt::data
