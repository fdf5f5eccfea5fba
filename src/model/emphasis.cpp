/*
 * Reads light markup by counting runs of marks, and cuts tags out by looking for bracket pairs.
 * read_emphasis tries the heading marks first, so stars after a "#" stay in the text. Both
 * functions move forward through their input and copy what they keep into new strings.
 */
#include "model/emphasis.h"

#include <fmt/format.h>

#include "support/unicode.h"

namespace tavri::model {

namespace {

[[nodiscard]] std::size_t count_leading(std::string_view text, std::size_t from, char mark) {
    std::size_t end = from;
    while (end < text.size() && text[end] == mark) {
        ++end;
    }
    return end - from;
}

}  // namespace

EmphasisedText read_emphasis(std::string_view text) {
    const std::size_t hashes = count_leading(text, 0, '#');
    if (hashes > 0) {
        // "## Chorus" is the heading "Chorus": the blanks after the marks only set them apart.
        return {std::string(support::unicode::trim_left(text.substr(hashes))),
                fmt::format("h{}", hashes)};
    }
    const std::size_t opening = count_leading(text, 0, '*');
    // Without a later star the middle runs to the end of the text, and closing is then 0.
    const std::size_t middle_end = std::min(text.find('*', opening), text.size());
    const std::size_t closing = count_leading(text, middle_end, '*');
    EmphasisedText result{std::string(text.substr(opening, middle_end - opening)), std::nullopt};
    // "***x**" has 3 opening and 2 closing stars, so it is "b"; "**x*" has 2 and 1, so it sets
    // nothing, though its stars are dropped all the same.
    if (opening >= 2 && closing >= 2) {
        result.emphasis = "b";
    } else if (opening == 1 && closing == 1) {
        result.emphasis = "i";
    }
    return result;
}

std::string strip_tags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos) {
            break;  // no later "<" can close either
        }
        if (close == open + 1) {  // "<>" is not a tag
            out.append(text.substr(pos, close - pos));
            // The ">" is not skipped but copied later with the text after it: "<><b>x" gives
            // "<>x".
            pos = close;
            continue;
        }
        out.append(text.substr(pos, open - pos));
        pos = close + 1;
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace tavri::model
