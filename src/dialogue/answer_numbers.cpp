/*
 * Reads numbers from dialogue answers, keeping integers apart from reals. read_number passes
 * finite number values through and sends trimmed text to read_number_text, which tries a fraction
 * first, then an integer, then a real. The spelling is checked by looks_decimal before any real is
 * parsed, because from_chars alone would also take words such as "inf". Failure is reported as an
 * absent value, not by an exception.
 */
#include "dialogue/answer_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "support/unicode.h"

namespace tavri::dialogue {
namespace {

std::optional<double> finite(double number) {
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<double> read_real(std::string_view text) {
    // from_chars accepts no leading plus, so it is removed here. A second sign is then refused, or
    // "+-5" would pass as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) {
            return std::nullopt;
        }
    }
    double number = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return finite(number);
}

// Sign, digits, optional fraction part, optional exponent; no "inf", "nan" or hexadecimal.
bool looks_decimal(std::string_view text, bool& is_whole) {
    std::size_t at = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // alone does not.
    std::size_t mantissa = digits();
    is_whole = true;
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
        is_whole = false;
    }
    if (mantissa == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        at += (at < text.size() && (text[at] == '+' || text[at] == '-')) ? 1 : 0;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (digits() == 0) {
            return false;
        }
        is_whole = false;
    }
    return at == text.size();
}

std::optional<Value> read_number_text(std::string_view text) {
    // A fraction always gives a real: "3/4" is 0.75 and "6/3" is 2.0, not the integer 2. Only the
    // first slash divides, so "1/2/3" fails on its denominator "2/3". Blanks around the slash are
    // not accepted.
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        const auto numerator = read_integer(text.substr(0, slash));
        const auto denominator = read_integer(text.substr(slash + 1));
        if (!numerator || !denominator || *denominator == 0) {
            return std::nullopt;
        }
        return Value(static_cast<double>(*numerator) / static_cast<double>(*denominator));
    }
    bool is_whole = false;
    if (!looks_decimal(text, is_whole)) {
        return std::nullopt;
    }
    if (is_whole) {
        // A whole number beyond 64 bits is not refused but falls through to the real:
        // "9223372036854775808" is read as a double, with a double's precision.
        if (const auto integer = read_integer(text)) {
            return Value(*integer);
        }
    }
    const auto real = read_real(text);
    return real ? std::optional<Value>(Value(*real)) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> read_integer(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    // Catches an empty text and a lone sign, and keeps points, exponents and blanks out before the
    // conversion.
    if (digits.empty() ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // All characters are known to be digits here, so what remains to catch is a number outside the
    // 64-bit range. The smallest value, -9223372036854775808, is still read.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::optional<Value> read_number(const Value& answer) {
    if (answer.is_integer()) {
        return answer;
    }
    if (answer.is_real()) {
        return finite(answer.as_real()) ? std::optional<Value>(answer) : std::nullopt;
    }
    if (answer.is_text()) {
        return read_number_text(support::unicode::trim(answer.as_text()));
    }
    return std::nullopt;
}

}  // namespace tavri::dialogue
