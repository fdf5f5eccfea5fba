#pragma once

#include <optional>
#include <string>
#include <string_view>

// Light markup of lyrics and rule texts: leading "#" make a heading ("## Chorus" is "h2"),
// "**bold**" is "b" and "*italic*" is "i".
namespace tavri::model {

struct EmphasisedText {
    std::string text;
    // "h1", "h2"…, "b" or "i"; absent when the markup sets none (the caller keeps its own).
    std::optional<std::string> emphasis;
};

// Reads the markup at the start of `text` (trim it first). After a heading mark the rest is
// kept as it stands, less its leading blanks; otherwise the text is the run between the opening and
// the closing stars and whatever follows the closing stars is dropped.
[[nodiscard]] EmphasisedText read_emphasis(std::string_view text);

// The text with every tag ("<" then one or more characters other than ">" then ">") removed.
[[nodiscard]] std::string strip_tags(std::string_view text);

}  // namespace tavri::model
