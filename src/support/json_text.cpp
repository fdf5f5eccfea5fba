/*
 * Writes a JSON value as text by walking it recursively and appending to one string that all the
 * writers share. Containers are written here, to get the separators wanted, while numbers,
 * booleans and null go through the library. Texts are decoded from UTF-8 one character at a time
 * and escaped so that the output is pure ASCII. Bad bytes become U+FFFD instead of an exception.
 */
#include "support/json_text.h"

#include <fmt/core.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavri::support::json {
namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes one UTF-8 sequence at `text[position]` and advances past it. An invalid sequence
// (stray continuation byte, overlong form, surrogate, value above U+10FFFF, truncation)
// consumes one byte and gives U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& position) {
    // Taken as unsigned, since a plain char may be negative and would then pass the test for ASCII
    // below.
    const auto lead = static_cast<unsigned char>(text[position]);
    std::size_t length = 0;
    char32_t code = 0;
    // The smallest value that needs this length; anything below it is an overlong form.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    // The lead byte's top bits give the length and its low bits start the value. For C3 A9 the
    // lead gives length 2 and code 3; the next byte adds its six low bits, 3 * 64 + 0x29 = 0xE9,
    // which is é.
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        code = lead & 0x1FU;
        minimum = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        code = lead & 0x0FU;
        minimum = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        code = lead & 0x07U;
        minimum = 0x10000;
    } else {
        ++position;
        return REPLACEMENT_CHARACTER;
    }
    // Checked before the following bytes are read, so a text cut off inside a sequence is not read
    // past its end.
    if (position + length > text.size()) {
        ++position;
        return REPLACEMENT_CHARACTER;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[position + i]);
        // A following byte must look like 10xxxxxx. Only the lead is consumed when it does not, so
        // the byte that broke the sequence is read anew: C3 followed by "A" gives U+FFFD and then
        // A.
        if ((byte & 0xC0U) != 0x80U) {
            ++position;
            return REPLACEMENT_CHARACTER;
        }
        code = (code << 6U) | (byte & 0x3FU);
    }
    // The bits fit together but the value is not allowed: C0 AF decodes to 0x2F, which is below
    // the minimum of 0x80.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        // The bytes that follow are then met as stray ones, so the encoded surrogate ED A0 80
        // gives three replacement characters.
        ++position;
        return REPLACEMENT_CHARACTER;
    }
    position += length;
    return code;
}

// `unit` must fit 16 bits, as the padding gives at least four digits but does not cut a longer
// number.
void append_unit(std::string& out, char32_t unit) {
    out += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(unit));
}

void write_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t code = next_code_point(text, position);
        switch (code) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\b':
                out += "\\b";
                break;
            case U'\f':
                out += "\\f";
                break;
            default:
                // 0x7F is a control character inside ASCII, so it is escaped along with what lies
                // outside.
                if (code < 0x20 || code >= 0x7F) {
                    if (code > 0xFFFF) {
                        const char32_t offset = code - 0x10000;
                        append_unit(out, 0xD800 + (offset >> 10U));
                        append_unit(out, 0xDC00 + (offset & 0x3FFU));
                    } else {
                        append_unit(out, code);
                    }
                } else {
                    // Only 0x20 to 0x7E gets here, so the cast loses nothing.
                    out += static_cast<char>(code);
                }
        }
    }
    out += '"';
}

// Calls itself for members and items, so the stack grows with the depth of nesting.
void write_value(std::string& out, const Value& value) {
    switch (value.type()) {
        case Value::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [name, member] : value.items()) {
                if (!first) {
                    out += ", ";
                }
                first = false;
                write_string(out, name);
                out += ": ";
                write_value(out, member);
            }
            out += '}';
            break;
        }
        case Value::value_t::array: {
            out += '[';
            bool first = true;
            for (const Value& item : value) {
                if (!first) {
                    out += ", ";
                }
                first = false;
                write_value(out, item);
            }
            out += ']';
            break;
        }
        case Value::value_t::string:
            // A reference to the stored string, which spares a copy.
            write_string(out, value.get_ref<const std::string&>());
            break;
        case Value::value_t::binary: {
            // Not a JSON type: written as the array of its bytes.
            out += '[';
            bool first = true;
            for (const std::uint8_t byte : value.get_binary()) {
                out += first ? "" : ", ";
                first = false;
                out += std::to_string(byte);
            }
            out += ']';
            break;
        }
        // The library writes a number that is not finite as null.
        default:
            // null, booleans and numbers: the library's own form, which for floating-point
            // numbers is the shortest text that reads back to the same value.
            out += value.dump();
            break;
    }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
    write_string(out, text);
}

std::string to_text(const Value& value) {
    std::string out;
    write_value(out, value);
    return out;
}

}  // namespace tavri::support::json
