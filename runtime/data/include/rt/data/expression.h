// Field expressions: field labels of record buffers joined by "&" ("ACU:AREA&ACU:DPTO"), evaluated
// on the calling thread to the fields' texts joined without separator. Nothing else is part of the
// language: no literal, no function, no operator but "&". A text that is anything else cannot be
// evaluated, so an expression can never do more than read fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt::data {

// The record fields expressions may name, registered by the library that defines the tables
// ("ACU:AREA" seen on the calling thread). Names match without regard to case; a second
// registration of a name replaces the first.
void register_field(std::string_view label, Variable* field);
void unregister_field(std::string_view label, const Variable* field);
Variable* find_field(std::string_view label);

// The value of the expression; nullopt when it cannot be evaluated: empty, a part that is not a
// field label (LABEL:FIELD), or a label that names no registered field. Blanks around a part are
// allowed.
std::optional<std::string> evaluate_fields(std::string_view expression);

}  // namespace rt::data
