#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// JSON documents as ordered values, and the one text form the program writes them in.
namespace tavri::support::json {

// A JSON value whose object members keep the order they were added in.
using Value = nlohmann::ordered_json;

// The compact text of `value`: ", " between items, ": " between a member's name and its
// value, members in their stored order, every character outside ASCII written as a \u escape
// (characters above U+FFFF as a surrogate pair), and no line feed at the end. Bytes of a text
// that are not valid UTF-8 are written as U+FFFD. Never throws for a value built in memory.
[[nodiscard]] std::string to_text(const Value& value);
// Appends `text` as to_text writes a string value: quoted and escaped.
void append_string(std::string& out, std::string_view text);

}  // namespace tavri::support::json
