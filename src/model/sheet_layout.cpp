/*
 * Implements rulers and layer marks with one set of code: Ruler checks codes and reads heading
 * texts, while Layer only supplies its own type name and code list. The lists are constants of
 * static lifetime because Ruler keeps a span, which does not own them.
 */
#include "model/sheet_layout.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "model/emphasis.h"
#include "support/unicode.h"

namespace tavri::model {

namespace unicode = support::unicode;

namespace {

constexpr std::array<std::string_view, 2> RULER_CODES{"--", "__"};
constexpr std::array<std::string_view, 1> LAYER_CODES{"=="};

// The first `count` characters (code points) of `text`.
[[nodiscard]] std::string_view first_characters(std::string_view text, std::size_t count) {
    // `end` counts bytes and `taken` counts characters, so the cut falls between characters: é
    // takes two bytes but counts once.
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
        end += unicode::decode_first(text.substr(end)).size;
    }
    return text.substr(0, end);
}

}  // namespace

Ruler::Ruler(std::optional<std::string_view> code) : Ruler("ruler", RULER_CODES, code) {}

Ruler::Ruler(std::string type, std::span<const std::string_view> codes,
             std::optional<std::string_view> code)
    : m_type(std::move(type)), m_codes(codes) {
    if (code) {
        set_code(*code);
    }
}

const std::string& Ruler::set_code(std::string_view code) {
    if (std::ranges::find(m_codes, code) == m_codes.end()) {
        throw std::out_of_range(fmt::format("Invalid {} code:'{}'. Valid codes are: {}", m_type,
                                            code, fmt::join(m_codes, ",")));
    }
    m_code = std::string(code);
    return *m_code;
}

void Ruler::set_text(std::string_view text) {
    // The cut comes before the markup is read, so asterisks, hashes and outer blanks use up part
    // of the 64 characters.
    auto read = read_emphasis(unicode::trim(first_characters(text, MAX_RULER_TEXT_LENGTH)));
    m_text = std::move(read.text);
    if (read.emphasis) {
        m_emphasis = std::move(*read.emphasis);
    }
}

Layer::Layer(std::optional<std::string_view> code) : Ruler("layer", LAYER_CODES, code) {}

}  // namespace tavri::model
