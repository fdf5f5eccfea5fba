/*
 * Names the keys of the grid by gamepad buttons, from static tables that the platform classes pass
 * to the shared Gamepad base. The constructor settles the nickname, finds the table for nickname
 * and shape, and only then builds the coordinate maps, which draw on that table. Changing the
 * shape repeats the search and the rebuild in the same order. The regexes are built once, from the
 * platform's whole set of tables, so they do not change with the layout or the shape.
 */
#include "notation/gamepad.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace tavri::notation {

namespace {

// Every button name of every layout, longest first so that "L2" is read before "L".
[[nodiscard]] std::unique_ptr<NotePatterns> button_patterns(
    const std::vector<ButtonLayout>& tables) {
    // The set drops names shared between layouts. Its views point into the names held by the
    // tables, so nothing is copied until the pattern text is assembled.
    std::set<std::string_view> names;
    for (const auto& layout : tables) {
        for (const auto& row : layout.rows) {
            names.insert(row.begin(), row.end());
        }
    }
    std::vector<std::string_view> sorted(names.begin(), names.end());
    // Alternatives of equal length keep the alphabetical order of the set, which makes the pattern
    // the same on each run.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    std::string alternatives;
    std::set<char> letters;
    for (const auto name : sorted) {
        alternatives += (alternatives.empty() ? "" : "|") + support::regex_escape(name);
        letters.insert(name.begin(), name.end());
    }
    const std::string name_group = "(" + alternatives + ")";
    const std::string letter_set =
        support::regex_escape(std::string(letters.begin(), letters.end()));
    // Buttons have no octave, so the same group serves as the name with and without octave, and
    // the octave pattern is left empty.
    return std::make_unique<NotePatterns>(NotePatterns{
        support::Regex(name_group),
        support::Regex(name_group),
        std::nullopt,
        support::Regex("\\b" + name_group + "\\b"),
        support::Regex("[^" + letter_set + "]+"),
        support::Regex("."),
    });
}

}  // namespace

Gamepad::Gamepad(const NoteParserArgs& args, const std::vector<ButtonLayout>& tables)
    : CoordMapParser(args), m_tables(tables), m_patterns(button_patterns(tables)) {
    if (args.layout) {
        m_layout = *args.layout;
    } else {
        const auto first =
            std::find_if(tables.begin(), tables.end(),
                         [&](const ButtonLayout& layout) { return layout.shape == get_shape(); });
        // When no table has the shape, the nickname stays empty and find_layout below throws, as
        // it compares the shape too.
        m_layout = first == tables.end() ? std::string() : std::string(first->nickname);
    }
    // Must come before set_coord_maps: inv_key_names returns an empty list while m_buttons is
    // null.
    m_buttons = &find_layout(get_shape());
    set_coord_maps();
}

// Shape and nickname must both match, since "PS1" and "SW1" each stand in their tables twice. The
// reference points into m_tables, which is why the tables have to outlive the parser.
const ButtonLayout& Gamepad::find_layout(Shape shape) const {
    for (const auto& layout : m_tables) {
        if (layout.shape == shape && layout.nickname == m_layout) {
            return layout;
        }
    }
    throw NoteLookupError(fmt::format("Gamepad layout {} was not found for the shape {}", m_layout,
                                      to_string(Coord{shape.rows, shape.columns})));
}

void Gamepad::set_shape(std::optional<Shape> shape) {
    const Shape old_shape = get_shape();
    // The shape has to change before the search, because an absent or non-positive shape is first
    // replaced by the harp's, and get_shape returns the result.
    NoteParser::set_shape(shape);
    try {
        m_buttons = &find_layout(get_shape());
    } catch (const NoteLookupError&) {
        // m_buttons is assigned only after a successful search, so putting the shape back is
        // enough to leave the parser as it was, maps included.
        NoteParser::set_shape(old_shape);
        throw;
    }
    set_coord_maps();
}

std::map<std::string, Coord, std::less<>> Gamepad::inv_map(
    const std::vector<std::pair<Coord, std::string>>& inv_coord_map) {
    std::map<std::string, Coord, std::less<>> map;
    for (const auto& [coord, name] : inv_coord_map) {
        map.insert_or_assign(name, coord);
    }
    return map;
}

// Lists the keys row by row, which is the order that decides the winner in inv_map. A button at
// two keys appears twice, so both keys can still be named.
std::vector<std::pair<Coord, std::string>> Gamepad::inv_key_names() const {
    std::vector<std::pair<Coord, std::string>> names;
    if (m_buttons == nullptr) {
        return names;
    }
    for (std::size_t row = 0; row < m_buttons->rows.size(); ++row) {
        const auto& buttons = m_buttons->rows[row];
        for (std::size_t column = 0; column < buttons.size(); ++column) {
            names.emplace_back(Coord{static_cast<int>(row), static_cast<int>(column)},
                               std::string(buttons[column]));
        }
    }
    return names;
}

std::vector<std::pair<std::string, Coord>> Gamepad::key_names() const {
    std::vector<std::pair<std::string, Coord>> names;
    // Going through inv_map leaves one key per button, sorted by name: in SW3 "DL" stands at (0,1)
    // and (1,0), and (1,0) is kept.
    for (auto& [name, coord] : inv_map(inv_key_names())) {
        names.emplace_back(name, coord);
    }
    return names;
}

std::string Gamepad::sanitize_note_name(std::string_view name) const {
    return capitalize(name);
}

// Leaves the case alone, as capitalize would turn "LD" into "Ld", a spelling that no table holds.
std::string Gamepad::normalize_note(std::string_view note) const {
    return std::string(note);
}

Playstation::Playstation(const NoteParserArgs& args) : Gamepad(args, tables()) {}

const std::vector<ButtonLayout>& Playstation::tables() {
    // Static, because parsers keep a reference to the list and a pointer to one entry. The order
    // matters: the first entry of a shape is its default layout. The rows must fit the shape,
    // three of five for the harp and two of four for the drum.
    static const std::vector<ButtonLayout> TABLES{
        {"PS1",
         HARP_SHAPE,
         {{"LD", "LU", "RD", "RU", "L2"}, {"R2", "L1", "R1", "D", "X"}, {"L", "S", "U", "T", "R"}}},
        {"PS2",
         HARP_SHAPE,
         {{"LD", "R2", "D", "X", "L"}, {"S", "U", "T", "R", "C"}, {"L1", "R1", "LL", "RL", "LR"}}},
        {"PS3",
         HARP_SHAPE,
         {{"LD", "LU", "RD", "RU", "D"}, {"X", "L", "S", "U", "T"}, {"R", "C", "L1", "R1", "L2"}}},
        {"PS4",
         HARP_SHAPE,
         {{"LD", "LL", "D", "R", "U"},
          {"L1", "L2", "RD", "RR", "RU"},
          {"X", "C", "T", "R1", "R2"}}},
        {"PS1", DRUM_SHAPE, {{"U", "T", "L", "S"}, {"D", "X", "L2", "R2"}}},
    };
    return TABLES;
}

Switch::Switch(const NoteParserArgs& args) : Gamepad(args, tables()) {}

const std::vector<ButtonLayout>& Switch::tables() {
    // The order and lifetime rules of the Playstation tables hold here too. A name may stand at
    // two keys of one layout, as "DL" does in SW3.
    static const std::vector<ButtonLayout> TABLES{
        {"SW1",
         HARP_SHAPE,
         {{"ZL", "ZR", "DD", "B", "DL"},
          {"Y", "DU", "X", "DR", "A"},
          {"L", "R", "LL", "RL", "LR"}}},
        {"SW2",
         HARP_SHAPE,
         {{"ZL", "ZR", "DD", "B", "DL"},
          {"Y", "DU", "X", "DR", "A"},
          {"L", "R", "LL", "RL", "LR"}}},
        {"SW3",
         HARP_SHAPE,
         {{"DD", "DL", "DU", "LD", "LL"},
          {"DL", "ZL", "RD", "RR", "RU"},
          {"B", "A", "X", "R", "ZR"}}},
        {"SW1", DRUM_SHAPE, {{"U", "X", "L", "Y"}, {"D", "B", "ZL", "ZR"}}},
    };
    return TABLES;
}

}  // namespace tavri::notation
