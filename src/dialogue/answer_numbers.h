#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dialogue/value.h"

// Numbers typed as answers.
namespace tavri::dialogue {

// Reads a number: an optionally signed decimal integer or real (fraction part and exponent
// optional) or "n/d"; a number value stays as it is. Absent for anything else, and for
// not-a-number and infinite values.
[[nodiscard]] std::optional<Value> read_number(const Value& answer);
// Reads decimal digits with an optional sign; absent otherwise ("2.0" is no integer).
[[nodiscard]] std::optional<std::int64_t> read_integer(std::string_view text);

}  // namespace tavri::dialogue
