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

namespace {

// Tab, line feed and carriage return are the only control characters XML 1.0 allows.
bool is_forbidden_control(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

}  // namespace

std::string escape_xml(std::string_view text) {
    const std::string valid = support::unicode::drop_invalid(text);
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
                if (!is_forbidden_control(static_cast<unsigned char>(c))) {
                    out.push_back(c);
                }
        }
    }
    return out;
}

}  // namespace tavri::render::svg
