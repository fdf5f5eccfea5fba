#include "notation/tavri_json.h"

#include <fmt/format.h>

namespace tavri::notation {

TavriJson::TavriJson(const NoteParserArgs& args) : CoordMapParser(args) {
    set_coord_maps();
}

const NotePatterns& TavriJson::patterns() {
    static const NotePatterns PATTERNS{
        support::Regex("\\d{0,2}(Key\\d{2})", support::RegexFlags::IGNORE_CASE),
        support::Regex("\\d{0,2}(Key\\d{2})", support::RegexFlags::IGNORE_CASE),
        support::Regex("\\b\\d\\d"),
        support::Regex("\\b\\d{0,2}(Key\\d{2}\\b)", support::RegexFlags::IGNORE_CASE),
        support::Regex("[^Key\\d]+", support::RegexFlags::IGNORE_CASE),
        support::Regex("[^\\d]+"),
    };
    return PATTERNS;
}

const support::Regex& TavriJson::get_note_name_with_layer_regex() {
    static const support::Regex REGEX("(\\d{0,2})(Key\\d{2})", support::RegexFlags::IGNORE_CASE);
    return REGEX;
}

std::string TavriJson::sanitize_note_name(std::string_view name) const {
    return capitalize(name);
}

std::vector<std::pair<std::string, Coord>> TavriJson::key_names() const {
    std::vector<std::pair<std::string, Coord>> names;
    for (int row = 0; row < get_num_rows(); ++row) {
        for (int column = 0; column < get_num_columns(); ++column) {
            const int index = row * get_num_columns() + column;
            names.emplace_back(fmt::format("{}{:0{}d}", NOTE_PREFIX, index, MAP_ZEROS + 1),
                               Coord{row, column});
        }
    }
    return names;
}

std::vector<std::pair<Coord, std::string>> TavriJson::inv_key_names() const {
    std::vector<std::pair<Coord, std::string>> names;
    for (int row = 0; row < get_num_rows(); ++row) {
        for (int column = 0; column < get_num_columns(); ++column) {
            const int index = row * get_num_columns() + column;
            names.emplace_back(Coord{row, column},
                               fmt::format("{}{:0{}d}", NOTE_PREFIX, index, INV_MAP_ZEROS + 1));
        }
    }
    return names;
}

std::string TavriJson::normalize_note(std::string_view note) const {
    return sanitize_note_name(note);
}

std::string TavriJson::get_note_from_coord(Coord coord, int layer_index) const {
    const std::string name = get_note_from_coord(coord);
    if (name == PAUSE_NAME) {
        return {};
    }
    return std::to_string(layer_index) + name;
}

std::optional<TavriJson::JsonKey> TavriJson::get_new_note_from_coord(Coord coord,
                                                                     int layer_index) const {
    const std::string name = get_note_from_coord(coord);
    if (name == PAUSE_NAME) {
        return std::nullopt;
    }
    if (name == UNNAMED_KEY) {
        return JsonKey{0, "0"};
    }
    return JsonKey{coord.row * get_num_columns() + coord.column, fmt::format("{:x}", layer_index)};
}

std::string TavriJson::sanitize_digits(std::string_view text) {
    static const support::Regex LONE_FIRST_DIGIT("\\b(\\d)(?=\\D)");
    static const support::Regex LONE_LAST_DIGIT("(?<=\\D)(\\d)\\b");
    const std::string first_pass = LONE_FIRST_DIGIT.replace_all(text, "0\\1");
    return LONE_LAST_DIGIT.replace_all(first_pass, "0\\1");
}

std::string TavriJson::get_layer(std::string_view note, std::string_view default_layer) {
    const auto found = get_note_name_with_layer_regex().match(note);
    if (!found) {
        return std::string(default_layer);
    }
    return std::string(found->str(1));
}

}  // namespace tavri::notation
