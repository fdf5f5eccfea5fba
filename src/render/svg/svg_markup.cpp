/*
 * Turns numbers and free text into strings ready to be pasted into SVG markup; each function
 * returns a new string and keeps no state.
 */
#include "render/svg/svg_markup.h"

#include <fmt/format.h>

#include "support/unicode.h"

namespace tavri::render::svg {

std::string fixed(double value) {
    return fmt::format("{:.2f}", value);
}

std::string percent(double value) {
    return fmt::format("{:.2f}%", value);
}

std::string escape_xml(std::string_view text) {
    // Dropping comes first, so the loop sees only valid UTF-8. It can then go byte by byte, since
    // no byte of a multi-byte character equals an ASCII one.
    const std::string valid = support::unicode::drop_xml_forbidden(text);
    std::string out;
    out.reserve(valid.size());
    for (const char c : valid) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                out.append("&quot;");
                break;
            case '\'':
                out.append("&apos;");
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace tavri::render::svg
