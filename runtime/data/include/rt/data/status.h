// Outcome of a data operation: a number, the runtime's own text and the driver's text. Expected
// failures (a missing row, a refused statement) are values, never exceptions.
#pragma once

#include <string>
#include <utility>

namespace rt::data {

// Error numbers of the data layer.
inline constexpr int kNoError = 0;
inline constexpr int kFileNotFound = 2;        // missing table, database or text file
inline constexpr int kAccessDenied = 5;        // in use by another, or no permission
inline constexpr int kEndOfFile = 33;          // no further row
inline constexpr int kRecordNotFound = 35;     // fetch by key found nothing
inline constexpr int kFileNotOpen = 37;        // operation on a file that is not open or has no statement
inline constexpr int kInvalidStructure = 47;   // table columns differ from the definition
inline constexpr int kFileSystemError = 90;    // the driver refused; its text says why
inline constexpr int kInvalidFilter = 800;     // a filter or order text that is refused
inline constexpr int kInvalidStatement = 801;  // a statement refused before it reaches the driver

// The runtime's text for an error number (Spanish, as the user sees it).
std::string error_text_for(int code);

struct Status {
  int code = kNoError;
  std::string text;          // the runtime's error text
  std::string driver_text;   // the driver's own error text (or the detail of a refusal)
  bool server_lost = false;  // the database server could not be reached or went away

  bool ok() const { return code == kNoError; }
  explicit operator bool() const { return ok(); }
  // "text driver_text", as the stop boxes show them.
  std::string message() const;

  static Status success() { return {}; }
  static Status error(int code, std::string driver_text = {}) {
    return Status{code, error_text_for(code), std::move(driver_text)};
  }
};

// One step of a walk or a statement.
enum class Step { Row, End, Error };

}  // namespace rt::data
