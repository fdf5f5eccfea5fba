#include "notation/tavri_keyboard.h"

#include <cstdlib>

#include "support/unicode.h"

namespace tavri::notation {

TavriKeyboard::TavriKeyboard(const NoteParserArgs& args)
    : TavriABC15(args), m_layout(layout_for_locale(args.locale)) {
    set_coord_maps();
    build_patterns();
}

TavriKeyboard::~TavriKeyboard() = default;

KeyboardLayout TavriKeyboard::layout_for_locale(std::optional<std::string_view> locale) {
    if (!locale) {
        const char* lang = std::getenv("LANG");
        locale = lang == nullptr ? std::string_view() : std::string_view(lang);
    }
    return locale->starts_with("fr") ? KeyboardLayout::AZERTY : KeyboardLayout::QWERTY;
}

void TavriKeyboard::set_shape(std::optional<Shape> shape) {
    TavriABC15::set_shape(shape);
    build_patterns();
}

std::vector<std::pair<std::string, Coord>> TavriKeyboard::key_names() const {
    const auto& rows = m_layout == KeyboardLayout::AZERTY ? AZERTY : QWERTY;
    std::vector<std::pair<std::string, Coord>> names;
    for (int row = 0; row < get_num_rows() && row < static_cast<int>(rows.size()); ++row) {
        const std::string_view letters = rows[static_cast<std::size_t>(row)];
        for (int column = 0;
             column < get_num_columns() && column < static_cast<int>(letters.size()); ++column) {
            names.emplace_back(std::string(1, letters[static_cast<std::size_t>(column)]),
                               Coord{row, column});
        }
    }
    return names;
}

void TavriKeyboard::build_patterns() {
    std::string letters;
    for (const auto& [name, coord] : get_coord_map()) {
        if (name != PAUSE_NAME) {
            letters += name;
        }
    }
    letters += support::unicode::to_lower(letters);
    const std::string set = "[" + support::regex_escape(letters) + "]";
    m_patterns = std::make_unique<NotePatterns>(NotePatterns{
        support::Regex("(" + set + ")"),
        support::Regex("(" + set + ")"),
        std::nullopt,
        support::Regex("(\\b" + set + "\\b)"),
        support::Regex("[^" + support::regex_escape(letters) + "]+"),
        support::Regex("."),
    });
}

}  // namespace tavri::notation
