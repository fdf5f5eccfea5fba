#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether a text is a well-formed XML document, for checking the pages the program writes.
namespace tavri::support::xml {

// Absent when the text parses as XML; otherwise the parser's first error, with its line.
// Nothing is fetched from the network and no entity is expanded.
[[nodiscard]] std::optional<std::string> find_error(std::string_view text);

}  // namespace tavri::support::xml
