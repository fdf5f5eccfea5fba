/*
 * Decodes, filters, escapes, measures and classifies UTF-8 text, using utf8proc for what lies
 * beyond ASCII. Most functions rest on decode_strict, which reports bytes that do not decode as
 * size 0 and leaves the reaction to its caller. for_each_code_point and map_each skip such bytes,
 * escape_invisible writes them out, and decode_first turns them into a replacement character so
 * that trimming can treat them as text. The functions keep no state between calls.
 */
#include "support/unicode.h"

#include <fmt/format.h>
#include <utf8proc.h>

namespace tavri::support::unicode {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one code point at the start of `text`; size 0 means the bytes do not decode.
Decoded decode_strict(std::string_view text) {
    // Empty text also has size 0, so a caller must test for it before reading size 0 as a bad
    // byte.
    if (text.empty()) {
        return {0, 0};
    }
    const auto first = static_cast<unsigned char>(text[0]);
    // A byte below 0x80 is its own code point, which spares plain ASCII text the library call.
    if (first < 0x80) {
        return {first, 1};
    }
    utf8proc_int32_t code_point = 0;
    const auto size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                       static_cast<utf8proc_ssize_t>(text.size()), &code_point);
    // utf8proc_iterate returns a negative number for an invalid or cut-off sequence.
    if (size <= 0) {
        return {REPLACEMENT, 0};
    }
    return {static_cast<char32_t>(code_point), static_cast<std::size_t>(size)};
}

void append_utf8(std::string& out, char32_t c) {
    // Four bytes hold the longest UTF-8 sequence. For a value past U+10FFFF utf8proc_encode_char
    // returns 0, and nothing is appended.
    utf8proc_uint8_t buffer[4];
    const auto size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
}

// Hands each code point of `text` to `use`, in order; bytes that do not decode are skipped.
template <class Use>
void for_each_code_point(std::string_view text, Use use) {
    while (!text.empty()) {
        const Decoded d = decode_strict(text);
        if (d.size == 0) {
            // Steps over one byte, not a whole presumed sequence, so that a valid character right
            // after the bad byte is still found.
            text.remove_prefix(1);
            continue;
        }
        use(d.code_point);
        text.remove_prefix(d.size);
    }
}

template <class Map>
std::string map_each(std::string_view text, Map map) {
    std::string out;
    // A first guess at the size: a mapped character may need more bytes than the one it replaces.
    out.reserve(text.size());
    for_each_code_point(text, [&](char32_t code_point) {
        // The result is narrowed to one byte here, so `map` must turn ASCII into ASCII.
        if (code_point < 0x80) {
            out.push_back(static_cast<char>(map(code_point)));
        } else {
            append_utf8(out, map(code_point));
        }
    });
    return out;
}

// The letter categories: upper, lower and title case, modifier and other letters.
bool is_letter(utf8proc_category_t category) {
    switch (category) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
            return true;
        default:
            return false;
    }
}

}  // namespace

Decoded decode_first(std::string_view text) {
    const Decoded d = decode_strict(text);
    // The size of 1 guarantees progress to callers that remove `size` bytes in a loop. Empty text
    // keeps {0, 0}, so those loops must stop on it themselves.
    if (!text.empty() && d.size == 0) {
        return {REPLACEMENT, 1};
    }
    return d;
}

std::u32string to_u32(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for_each_code_point(text, [&](char32_t code_point) { out.push_back(code_point); });
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        append_utf8(out, c);
    }
    return out;
}

std::string to_utf8(char32_t code_point) {
    std::string out;
    append_utf8(out, code_point);
    return out;
}

std::string drop_invalid(std::string_view bytes) {
    // The mapping changes nothing; the bad bytes go because map_each passes over them.
    return map_each(bytes, [](char32_t c) { return c; });
}

std::string drop_xml_forbidden(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for_each_code_point(text, [&out](char32_t c) {
        // DEL, the C1 controls and format characters such as U+202E pass, although is_invisible
        // reports them. The escape character in "\x1b[2J" goes and "[2J" stays.
        const bool forbidden =
            (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xFFFE || c == 0xFFFF;
        if (!forbidden) {
            append_utf8(out, c);
        }
    });
    return out;
}

bool is_invisible(char32_t c) {
    if (c < 0x20 || c == 0x7F) {
        return true;
    }
    // Below 0xA0, what is left is printable ASCII, which shows, and the C1 range 0x80 to 0x9F,
    // which does not.
    if (c < 0xA0) {
        return c >= 0x80;
    }
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CF;
}

namespace {

// Escapes invisible characters but those in `kept`, and bytes that do not decode.
std::string escape_invisible(std::string_view text, std::u32string_view kept) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        // decode_strict keeps a bad byte apart from a genuine U+FFFD in the text: the first is
        // escaped, the second is printed as it is.
        const Decoded next = decode_strict(text);
        const char32_t c = next.code_point;
        if (next.size == 0) {
            escaped += fmt::format("\\x{:02x}", static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        if (!is_invisible(c) || kept.find(c) != std::u32string_view::npos) {
            escaped.append(text.substr(0, next.size));
        } else if (c < 0x80) {
            escaped += fmt::format("\\x{:02x}", static_cast<unsigned>(c));
        } else {
            escaped += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        }
        text.remove_prefix(next.size);
    }
    return escaped;
}

}  // namespace

std::string escape_controls(std::string_view text) {
    // With nothing kept, line feeds and tabs are escaped too, which holds the result to one line.
    return escape_invisible(text, {});
}

std::string escape_for_terminal(std::string_view text) {
    return escape_invisible(text, U"\n\t");
}

std::size_t length(std::string_view text) {
    // Works on bytes without decoding, so it agrees with the length of to_u32 when the text is
    // valid UTF-8. "été" has 5 bytes, 2 of them continuing, which gives 3.
    std::size_t count = 0;
    for (const char byte : text) {
        // Count every byte that does not continue a sequence.
        count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return count;
}

char32_t to_lower(char32_t c) {
    if (c < 0x80) {
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    }
    // One code point maps to one code point, so a case change that would need several letters is
    // not made.
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

char32_t to_upper(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') ? c - 32 : c;
    }
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

std::string to_lower(std::string_view text) {
    // The lambda selects the overload for single characters. Bytes that do not decode vanish from
    // the result, as map_each skips them.
    return map_each(text, [](char32_t c) { return to_lower(c); });
}

std::string to_upper(std::string_view text) {
    return map_each(text, [](char32_t c) { return to_upper(c); });
}

bool is_blank(char32_t c) {
    switch (c) {
        case U' ':
        case U'\t':
        case U'\n':
        case U'\r':
        case U'\v':
        case U'\f':
        // Control characters and the line and paragraph separators are outside category Zs, so the
        // test at the end would miss them; they have to be listed.
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x1F:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            break;
    }
    if (c < 0x80) {
        return false;
    }
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ZS;
}

bool is_alpha(char32_t c) {
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    return is_letter(utf8proc_category(static_cast<utf8proc_int32_t>(c)));
}

bool is_digit(char32_t c) {
    if (c < 0x80) {
        return c >= U'0' && c <= U'9';
    }
    // Decimal digits alone: a superscript two is in category No, so it is no digit here though
    // is_word accepts it.
    return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
}

bool is_word(char32_t c) {
    if (c < 0x80) {
        return is_alpha(c) || is_digit(c) || c == U'_';
    }
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    if (is_letter(category)) {
        return true;
    }
    switch (category) {
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC:
        case UTF8PROC_CATEGORY_ME:
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO:
        case UTF8PROC_CATEGORY_PC:
            return true;
        default:
            return false;
    }
}

std::string_view trim_left(std::string_view text) {
    while (!text.empty()) {
        const Decoded d = decode_first(text);
        // A bad byte arrives as U+FFFD, which is not blank, so trimming stops there and the byte
        // stays in the text.
        if (!is_blank(d.code_point)) {
            break;
        }
        text.remove_prefix(d.size);
    }
    return text;
}

std::string_view trim_right(std::string_view text) {
    while (!text.empty()) {
        // Step back to the start of the last code point.
        std::size_t start = text.size() - 1;
        // Goes back over at most three continuation bytes, the most a character can have. With a
        // final U+00A0, bytes C2 A0, it starts on A0 and steps back once to C2.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0U) == 0x80U &&
               text.size() - start < 4) {
            --start;
        }
        const Decoded d = decode_first(text.substr(start));
        // The decoded character must reach exactly to the end. For a space followed by a stray
        // 0x80, the step back lands on the space, which has size 1 where the tail has 2, so
        // nothing is cut.
        if (d.size != text.size() - start || !is_blank(d.code_point)) {
            break;
        }
        text.remove_suffix(d.size);
    }
    return text;
}

std::string_view trim(std::string_view text) {
    // The result is a view into the caller's text and is valid no longer than that text.
    return trim_right(trim_left(text));
}

bool is_blank(std::string_view text) {
    return trim_left(text).empty();
}

}  // namespace tavri::support::unicode
