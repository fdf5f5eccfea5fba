#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers on UTF-8 text. "Characters" are code points; case mapping and the
// blank/word classes follow Unicode (utf8proc). Invalid bytes never throw: decoding
// functions skip them.
namespace tavri::support::unicode {

// Decodes UTF-8, skipping bytes that do not decode.
[[nodiscard]] std::u32string to_u32(std::string_view text);
[[nodiscard]] std::string to_utf8(std::u32string_view text);
[[nodiscard]] std::string to_utf8(char32_t code_point);

// The text with every byte that does not decode as UTF-8 dropped.
[[nodiscard]] std::string drop_invalid(std::string_view bytes);

// The text with what XML 1.0 forbids dropped: bytes that do not decode, control characters
// other than tab, line feed and carriage return, U+FFFE and U+FFFF.
[[nodiscard]] std::string drop_xml_forbidden(std::string_view text);

// Characters that show nothing of their own and may change how the text around them shows
// or what a terminal does: controls (C0, DEL, C1) and format characters (bidirectional marks,
// overrides and isolates, zero-width characters, the byte-order mark, the soft hyphen).
[[nodiscard]] bool is_invisible(char32_t c);

// The text made safe to print on one line of a terminal: invisible characters and bytes that
// do not decode are written as escapes ("\x1b", "\u0085", "\u202e"); everything else is
// unchanged.
[[nodiscard]] std::string escape_controls(std::string_view text);
// As escape_controls, keeping line feeds and tabs: for messages of several lines.
[[nodiscard]] std::string escape_for_terminal(std::string_view text);

// Number of code points.
[[nodiscard]] std::size_t length(std::string_view text);

[[nodiscard]] std::string to_lower(std::string_view text);
[[nodiscard]] std::string to_upper(std::string_view text);
[[nodiscard]] char32_t to_lower(char32_t c);
[[nodiscard]] char32_t to_upper(char32_t c);

// Unicode white space (category Zs plus tab, line feed, CR, VT, FF, NEL, LS, PS).
[[nodiscard]] bool is_blank(char32_t c);
// Letters, marks, digits (any Nd/Nl/No) and the underscore, like \w with Unicode classes.
[[nodiscard]] bool is_word(char32_t c);
[[nodiscard]] bool is_digit(char32_t c);
[[nodiscard]] bool is_alpha(char32_t c);

[[nodiscard]] std::string_view trim(std::string_view text);
[[nodiscard]] std::string_view trim_left(std::string_view text);
[[nodiscard]] std::string_view trim_right(std::string_view text);
// True when the text holds only blanks (or nothing).
[[nodiscard]] bool is_blank(std::string_view text);

// First code point of the text and its length in bytes; {0, 0} for empty text. An invalid
// byte decodes as U+FFFD of length 1.
struct Decoded {
    char32_t code_point;
    std::size_t size;
};
[[nodiscard]] Decoded decode_first(std::string_view text);

}  // namespace tavri::support::unicode
