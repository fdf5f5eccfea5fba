/*
 * Names grid keys by a row letter and a column number counted from 1, so row 1, column 2 is "B3".
 * The patterns also accept lower case, and normalize_note brings a note to the upper case that
 * key_names produces.
 */
#include "notation/tavri_abc15.h"

#include "support/unicode.h"

namespace tavri::notation {

TavriABC15::TavriABC15(const NoteParserArgs& args) : CoordMapParser(args) {
    set_coord_maps();
}

const NotePatterns& TavriABC15::patterns() {
    // Built once and shared by the parsers of this class. There is no octave pattern, because the
    // digit belongs to the name.
    static const NotePatterns PATTERNS{
        support::Regex("([ABCabc][1-5])"),
        support::Regex("([ABCabc][1-5])"),
        std::nullopt,
        support::Regex("(\\b[ABCabc][1-5]\\b)"),
        support::Regex("[^ABCabc]+"),
        support::Regex("[^123]+"),
    };
    return PATTERNS;
}

std::string TavriABC15::sanitize_note_name(std::string_view name) const {
    return capitalize(name);
}

std::vector<std::pair<std::string, Coord>> TavriABC15::key_names() const {
    std::vector<std::pair<std::string, Coord>> names;
    for (int row = 0; row < get_num_rows(); ++row) {
        for (int column = 0; column < get_num_columns(); ++column) {
            std::string name(1, static_cast<char>('A' + row));
            name += std::to_string(column + 1);
            names.emplace_back(std::move(name), Coord{row, column});
        }
    }
    return names;
}

std::string TavriABC15::normalize_note(std::string_view note) const {
    return support::unicode::to_upper(note);
}

}  // namespace tavri::notation
