/*
 * Reads and writes notes that name pitches, with one class driven by one table row per notation.
 * build_rows holds the names, scale, patterns and style flags, and a PitchNotation keeps a pointer
 * to its row, so the methods branch on row data rather than on the kind. The constructor prepares
 * the glued chord notes and the map from grid key to written name, which later calls only look up.
 * That map depends on the grid shape too, so set_shape rebuilds it.
 */
#include "notation/pitch_notation.h"

#include <typeinfo>

#include "support/unicode.h"

namespace tavri::notation {

namespace {

// The accidentals every pitch notation reads after a name.
constexpr std::string_view ACCIDENTALS = "[b#♭♯]?";

// How a notation's names and octave marks are written, as pieces of patterns.
struct PatternParts {
    std::string_view name;          // one name, accidental left out ("[ABCDEFGabcdefg]")
    // Goes inside a negated character class, so it is a bare list without brackets.
    std::string_view letters;       // every character of a name
    std::string_view octave;        // the octave mark ("\\d")
    std::string_view lone_octave;   // the octave mark of a note standing alone ("\\d?")
    std::string_view octave_chars;  // every character of an octave mark
};

// Fills the patterns by position, so their order must match NotePatterns. The first pattern
// requires an octave and the lone-note one does not: of these two, "C4" fits both and a bare "C"
// only the latter. Its word boundaries keep the "C" of "Cm" from counting as a lone note.
[[nodiscard]] NotePatterns pitch_patterns(const PatternParts& parts) {
    const std::string name = std::string(parts.name) + std::string(ACCIDENTALS);
    return NotePatterns{
        support::Regex("(" + name + std::string(parts.octave) + ")"),
        support::Regex("(" + name + ")"),
        support::Regex(std::string(parts.octave)),
        support::Regex("\\b" + name + std::string(parts.lone_octave) + "\\b"),
        support::Regex("[^" + std::string(parts.letters) + "b#♭♯]+"),
        support::Regex("[^" + std::string(parts.octave_chars) + "]+"),
    };
}

constexpr PatternParts ENGLISH_PARTS{"[ABCDEFGabcdefg]", "ABCDEFGabcdefg", "\\d", "\\d?", "\\d"};

// Each black key has a sharp and a flat name at one position, such as "C#" and "Db" at 1.
// Spellings like "Cb" are left out, so they fit the patterns but have no position.
[[nodiscard]] ChromaticScale english_scale() {
    return {{"C", 0},  {"C#", 1}, {"Db", 1},  {"D", 2},   {"D#", 3}, {"Eb", 3},
            {"E", 4},  {"F", 5},  {"F#", 6},  {"Gb", 6},  {"G", 7},  {"G#", 8},
            {"Ab", 8}, {"A", 9},  {"A#", 10}, {"Bb", 10}, {"B", 11}};
}

// The two closing flags are writes_pitches, then reads_chord_names. Keep ENGLISH first, because
// pitch_notation_row falls back on the first row. Spellings may share a position, as "sol" and
// "so" do at 7; major_notes fixes the one written for a degree.
[[nodiscard]] std::array<PitchNotationRow, 5> build_rows() {
    constexpr MajorNotes ENGLISH_NOTES{"C", "D", "E", "F", "G", "A", "B"};
    return {{
        {PitchNotationKind::ENGLISH, ENGLISH_NOTES, english_scale(), pitch_patterns(ENGLISH_PARTS),
         OctaveStyle::DIGITS, NameCase::CAPITALIZED, true, false},
        {PitchNotationKind::ENGLISH_CHORDS, ENGLISH_NOTES, english_scale(),
         pitch_patterns(ENGLISH_PARTS), OctaveStyle::DIGITS, NameCase::CAPITALIZED, true, true},
        {PitchNotationKind::DOREMI,
         {"do", "re", "mi", "fa", "sol", "la", "si"},
         {{"do", 0},   {"do#", 1},  {"reb", 1}, {"re", 2},   {"re#", 3}, {"mib", 3},
          {"mi", 4},   {"fa", 5},   {"fa#", 6}, {"solb", 6}, {"sob", 6}, {"sol", 7},
          {"so", 7},   {"sol#", 8}, {"so#", 8}, {"lab", 8},  {"la", 9},  {"la#", 10},
          {"sib", 10}, {"tib", 10}, {"si", 11}, {"ti", 11}},
         pitch_patterns(
             {"[DRMFSLTdrmfslt][OEIAoeia][Ll]?", "DRMFSLTOEIAdrmfsltoeia", "\\d", "\\d?", "\\d"}),
         OctaveStyle::DIGITS,
         NameCase::LOWER,
         false,
         false},
        {PitchNotationKind::DOREMI_JP,
         {"ド", "レ", "ミ", "ファ", "ソ", "ラ", "シ"},
         {{"ド", 0},
          {"ド#", 1},
          {"レb", 1},
          {"レ", 2},
          {"レ#", 3},
          {"ミb", 3},
          {"ミ", 4},
          {"ファ", 5},
          {"ファ#", 6},
          {"ソb", 6},
          {"ソ", 7},
          {"ソ#", 8},
          {"ラb", 8},
          {"ラ", 9},
          {"ラ#", 10},
          {"シb", 10},
          {"シ", 11}},
         pitch_patterns({"[ドレミフソラシ][ァ]?", "ドレミフソラシァ", "\\d", "\\d?", "\\d"}),
         OctaveStyle::DIGITS,
         NameCase::LOWER,
         false,
         false},
        {PitchNotationKind::JIANPU,
         {"1", "2", "3", "4", "5", "6", "7"},
         {{"1", 0},
          {"1#", 1},
          {"2b", 1},
          {"2", 2},
          {"2#", 3},
          {"3b", 3},
          {"3", 4},
          {"4", 5},
          {"4#", 6},
          {"5b", 6},
          {"5", 7},
          {"5#", 8},
          {"6b", 8},
          {"6", 9},
          {"6#", 10},
          {"7b", 10},
          {"7", 11}},
         pitch_patterns({"[1234567]", "1234567", "[\\+\\-]+", "[\\+\\-]?", "\\+\\-"}),
         OctaveStyle::SIGNS,
         NameCase::AS_WRITTEN,
         false,
         false},
    }};
}

// Notes of each chord: a bare letter is in the starting octave, a letter followed by 2 or 3 is
// one or two octaves above it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 64> CHORD_TABLE{{
    {"C", "C E G"},
    {"D", "D A"},
    {"F", "F A C2"},
    {"G", "G B D2"},
    {"Dm", "D F A"},
    {"Em", "E G B"},
    {"Am", "A C2 E2"},
    {"Bm", "B D2"},
    {"Bdim", "B D2 F2"},
    {"A+", "A C2 F2"},
    {"Csus2", "C D G"},
    {"Dsus2", "D E A"},
    {"Fsus2", "F G C2"},
    {"Gsus2", "G A D2"},
    {"Asus2", "A B E2"},
    {"Csus4", "C F G"},
    {"Dsus4", "D G A"},
    {"Esus4", "E A B"},
    {"Gsus4", "G C2 D2"},
    {"Asus4", "A D2 E2"},
    {"D7sus4", "D G A C2"},
    {"E7sus4", "E A B D2"},
    {"G7sus4", "G C2 D2 F2"},
    {"A7sus4", "A D2 E2 G2"},
    {"C6", "C E G A"},
    {"F6", "F A C2 D2"},
    {"Fmaj6", "F A C2 D2"},
    {"G6", "G B D2 E2"},
    {"G7", "G B D2 F2"},
    {"G9", "G B D2 F2 A2"},
    {"G13", "G B D2 F2 A2 C3 E3"},
    {"Gadd9", "G B D2 A2"},
    {"Gadd2", "G A B D2"},
    {"Gadd4", "G B C2 D2"},
    {"Gadd11", "G B D2 C2"},
    {"Cmaj7", "C E G B"},
    {"Fmaj7", "F A C2 E2"},
    {"Cmaj9", "C E G B D2"},
    {"Fmaj9", "F A C2 E2 G2"},
    {"Cmaj11", "C E G B D2 F2"},
    {"Cmaj13", "C E G B D2 A2 F2"},
    {"Dm6", "D F A B"},
    {"Dm7", "D F A C2"},
    {"Em7", "E G B D2"},
    {"Am7", "A C2 E2 G2"},
    {"Dm9", "D F A C2 E2"},
    {"Am9", "A C2 E2 G2 B2"},
    {"Dm11", "D F A C2 E2 G2"},
    {"Dm13", "D F A C2 E2 G2 B3"},
    {"Am11", "D A C2 E2 G2 B2"},
    {"Cmaj", "C E G"},
    {"Dmaj", "D A"},
    {"Fmaj", "F A C2"},
    {"Gmaj", "G B D2"},
    {"Aaug", "A C2 F2"},
    {"Csus", "C F G"},
    {"Dsus", "D G A"},
    {"Esus", "E A B"},
    {"Gsus", "G C2 D2"},
    {"Asus", "A D2 E2"},
    {"D7sus", "D G A C2"},
    {"E7sus", "E A B D2"},
    {"G7sus", "G C2 D2 F2"},
    {"A7sus", "A D2 E2 G2"},
}};

// Glues the notes of a chord with the octave texts of the parser's starting octave.
[[nodiscard]] std::string glue_chord(std::string_view notes, int start_octave) {
    // Octave 1 is written without a digit. A start of 1 gives "", "2" and "3"; a start of 3 gives
    // "3", "4" and "5".
    const std::string first = start_octave > 1 ? std::to_string(start_octave) : std::string();
    const std::string second = std::to_string(start_octave + 1);
    const std::string third = std::to_string(start_octave + 2);
    std::string glued;
    for (const char c : notes) {
        if (c == ' ') {
            continue;
        }
        // The digit directly follows its letter in the table, so the text cut off here is exactly
        // the one just added. From octave 3, "A C2" grows to "A3C3" and ends as "A3C4".
        if (c == '2' || c == '3') {
            // The bare octave text was appended with the letter; replace it.
            glued.resize(glued.size() - first.size());
            glued += (c == '2') ? second : third;
            continue;
        }
        glued += c;
        glued += first;
    }
    return glued;
}

// Length of the first run of `sign` in the text; 0 when there is none.
[[nodiscard]] int first_run(std::string_view text, char sign) {
    const auto start = text.find(sign);
    if (start == std::string_view::npos) {
        return 0;
    }
    // A run may reach the end of the text: "5--" gives 3 - 1 = 2.
    const auto end = text.find_first_not_of(sign, start);
    return static_cast<int>((end == std::string_view::npos ? text.size() : end) - start);
}

}  // namespace

const PitchNotationRow& pitch_notation_row(PitchNotationKind kind) {
    // Built on the first call and kept until the program ends, so stored pointers stay valid and
    // each row has one address, which same_notation relies on.
    static const std::array<PitchNotationRow, 5> ROWS = build_rows();
    for (const PitchNotationRow& row : ROWS) {
        if (row.kind == kind) {
            return row;
        }
    }
    return ROWS.front();
}

// The order matters: m_row comes first because the overrides used in the body read it, and the key
// map comes last because it reads m_written_key.
PitchNotation::PitchNotation(PitchNotationKind kind, const NoteParserArgs& args)
    : NoteParser(args), m_row(&pitch_notation_row(kind)) {
    if (m_row->reads_chord_names) {
        m_chords.reserve(CHORD_TABLE.size());
        for (const auto& [name, notes] : CHORD_TABLE) {
            m_chords.emplace_back(std::string(name),
                                  glue_chord(notes, get_default_starting_octave()));
        }
    }
    // A key that is no name here leaves the keys named by their degree in C.
    if (m_row->writes_pitches && args.written_key) {
        if (const auto tonic = convert_note_name_into_chromatic_position(*args.written_key)) {
            // Sanitized first so that "bb" is seen as "Bb" by the flat test. "F" is tested by
            // itself: its name has no "b", but its fourth degree is "Bb".
            const std::string name = sanitize_note_name(*args.written_key);
            // The keys with flats in their signature are written with flats ("Bb", not "A#").
            const bool flats = name == "F" || (name.size() > 1 && name.back() == 'b');
            m_written_key = WrittenKey{.tonic = *tonic, .flats = flats};
        }
    }
    build_inv_coord_map();
}

// With signs there is always a result: from a starting octave of 4, "5--" gives 2 and "3" gives 4.
// The "+" run is tried first, so "1+-" gives 5.
std::optional<int> PitchNotation::get_note_octave(std::string_view note) const {
    if (m_row->octave_style == OctaveStyle::DIGITS) {
        return NoteParser::get_note_octave(note);
    }
    if (const int up = first_run(note, '+'); up > 0) {
        return get_default_starting_octave() + up;
    }
    return get_default_starting_octave() - first_run(note, '-');
}

std::string PitchNotation::sanitize_note_name(std::string_view name) const {
    switch (m_row->name_case) {
        case NameCase::LOWER:
            return support::unicode::to_lower(name);
        case NameCase::CAPITALIZED:
            return capitalize(name);
        case NameCase::AS_WRITTEN:
            break;
    }
    return std::string(name);
}

// The base class must take the shape first, since the rebuild reads the row and column counts.
// Index 7 is {1, 2} with five columns but {1, 3} with four.
void PitchNotation::set_shape(std::optional<Shape> shape) {
    NoteParser::set_shape(shape);
    build_inv_coord_map();
}

std::string PitchNotation::get_note_from_coord(Coord coord) const {
    const auto found = m_inv_coord_map.find(coord);
    return found == m_inv_coord_map.end() ? std::string(UNNAMED_KEY) : found->second;
}

bool PitchNotation::is_chord_name(std::string_view text) const {
    for (const auto& [name, notes] : m_chords) {
        if (name == text) {
            return true;
        }
    }
    return false;
}

// A chord wins over a note of the same name: from octave 1, "C" becomes "CEG", while "E" is not in
// the table and stays "E". Without chord names the text comes back untouched, not even
// capitalised.
std::string PitchNotation::decode_chord(std::string_view chord) const {
    if (!m_row->reads_chord_names) {
        return std::string(chord);
    }
    std::string name = capitalize(chord);
    for (const auto& [known, notes] : m_chords) {
        if (known == name) {
            return notes;
        }
    }
    return name;
}

// Compares row addresses, so parsers of one kind match whatever their octave, shape or written
// key, while ENGLISH and ENGLISH_CHORDS differ.
bool PitchNotation::same_notation(const NoteParser& other) const {
    const auto* pitch = dynamic_cast<const PitchNotation*>(&other);
    return pitch != nullptr && pitch->m_row == m_row;
}

void PitchNotation::build_inv_coord_map() {
    // emplace keeps existing entries, so names from an earlier shape would otherwise survive.
    m_inv_coord_map.clear();
    m_inv_coord_map.emplace(PAUSE_COORD, std::string(PAUSE_NAME));
    for (int row = 0; row < get_num_rows(); ++row) {
        for (int column = 0; column < get_num_columns(); ++column) {
            const int index = row * get_num_columns() + column;
            m_inv_coord_map.emplace(Coord{row, column}, m_written_key
                                                            ? pitch_name(index, *m_written_key)
                                                            : degree_name(index));
        }
    }
}

// Index 7 is the first degree one octave up: "1+" with signs, or "C2" with digits from octave 1.
std::string PitchNotation::degree_name(int index) const {
    const int octaves_up = index / BASE_OF_MAJOR_SCALE;
    std::string name(m_row->major_notes[static_cast<std::size_t>(index % BASE_OF_MAJOR_SCALE)]);
    if (m_row->octave_style == OctaveStyle::SIGNS) {
        name.append(static_cast<std::size_t>(octaves_up), '+');
    } else if (const int octave = get_default_starting_octave() + octaves_up; octave > 1) {
        name += std::to_string(octave);
    }
    return name;
}

// In "F" (tonic 5), index 3 is 5 + 5 = 10 semitones, written "Bb". Index 4 is 5 + 7 = 12, so
// position 0 one octave higher: "C2" from octave 1.
std::string PitchNotation::pitch_name(int index, WrittenKey key) const {
    // The starting octave is the tonic's: keys above the scale's last step climb into the next.
    const int semitones = key.tonic + semitones_above_tonic(index);
    const int position = semitones % CHROMATIC_SCALE_COUNT;
    std::string name(get_chromatic_scale().preferred_name(position).value_or(UNNAMED_KEY));
    // Naturals have no flat spelling in the scale and keep their name: in "Gb" the fourth degree
    // is 6 + 5 = 11 and stays "B".
    if (key.flats) {
        for (const auto& [written, at] : get_chromatic_scale().entries()) {
            if (at == position && written.size() > 1 && written.back() == 'b') {
                name = written;
                break;
            }
        }
    }
    if (const int octave = get_default_starting_octave() + semitones / CHROMATIC_SCALE_COUNT;
        octave > 1) {
        name += std::to_string(octave);
    }
    return name;
}

}  // namespace tavri::notation
