#pragma once

#include <string>
#include <string_view>

// Small helpers every level of the SVG sheets writes with: numbers in the fixed form the
// markup uses, and texts made safe to stand inside an XML element or attribute.
namespace tavri::render::svg {

// The number in fixed point with exactly two decimals: "116.84", "0.00".
[[nodiscard]] std::string fixed(double value);
// fixed(value) followed by "%".
[[nodiscard]] std::string percent(double value);

// The text as XML character data: "&", "<", ">", the two quotes as entities; bytes that are
// not UTF-8 and control characters that XML 1.0 forbids are dropped. A song title or lyric
// holding "<" or "&" would otherwise make the whole page unreadable.
[[nodiscard]] std::string escape_xml(std::string_view text);

}  // namespace tavri::render::svg
