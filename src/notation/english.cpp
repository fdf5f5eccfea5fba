/*
 * Supplies PitchNotation with the English note names and adds a variant that expands chord names
 * into notes. A written key, if given, decides in the constructor whether the pitches are named
 * with sharps or flats. The chord variant turns its table into note texts once, for the parser's
 * starting octave, so decoding a chord later is a plain search by name.
 */
#include "notation/english.h"

#include <array>

namespace tavri::notation {

namespace {

constexpr MajorNotes ENGLISH_MAJOR_NOTES{"C", "D", "E", "F", "G", "A", "B"};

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
    // Octave 1 is written without a digit, so the text is empty there. "G B D2" becomes "GBD2" for
    // starting octave 1 and "G4B4D5" for 4.
    const std::string first = start_octave > 1 ? std::to_string(start_octave) : std::string();
    const std::string second = std::to_string(start_octave + 1);
    const std::string third = std::to_string(start_octave + 2);
    std::string glued;
    for (const char c : notes) {
        if (c == ' ') {
            continue;
        }
        // In the table a digit directly follows its letter, so the text ends with the bare octave
        // here and the cut removes exactly that. For octave 4, "G4B4D4" is cut to "G4B4D" and then
        // gets "5". An empty octave text cuts nothing.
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

}  // namespace

English::English(const NoteParserArgs& args)
    : PitchNotation(args, ENGLISH_MAJOR_NOTES, OctaveStyle::DIGITS) {
    if (!args.written_key) {
        return;
    }
    // A key that is no English name leaves the keys named in C.
    if (const auto tonic = convert_note_name_into_chromatic_position(*args.written_key)) {
        // The flat test below compares capitalised names, so a key given as "f" must become "F"
        // first.
        const std::string name = sanitize_note_name(*args.written_key);
        // The keys with flats in their signature are written with flats ("Bb", not "A#").
        const bool flats = name == "F" || (name.size() > 1 && name.back() == 'b');
        name_pitches_in_key(*tonic, flats);
    }
}

const ChromaticScale& English::chromatic_scale() {
    // Names that sound alike share a position, such as C# and Db at 1. Spellings like E# or Cb
    // have no entry.
    static const ChromaticScale SCALE{{"C", 0},   {"C#", 1}, {"Db", 1}, {"D", 2},  {"D#", 3},
                                      {"Eb", 3},  {"E", 4},  {"F", 5},  {"F#", 6}, {"Gb", 6},
                                      {"G", 7},   {"G#", 8}, {"Ab", 8}, {"A", 9},  {"A#", 10},
                                      {"Bb", 10}, {"B", 11}};
    return SCALE;
}

const NotePatterns& English::patterns() {
    // Filled by position, so the order must stay. A lower-case b is both a note and the flat sign:
    // in "bb" the first is read as the letter, the second as the accidental.
    static const NotePatterns PATTERNS{
        support::Regex("([ABCDEFGabcdefg][b#♭♯]?\\d)"),
        support::Regex("([ABCDEFGabcdefg][b#♭♯]?)"),
        support::Regex("\\d"),
        support::Regex("(\\b[ABCDEFGabcdefg][b#♭♯]?\\d?\\b)"),
        support::Regex("[^ABCDEFGabcdefgb#♭♯]+"),
        support::Regex("[^\\d]+"),
    };
    return PATTERNS;
}

std::string English::sanitize_note_name(std::string_view name) const {
    return capitalize(name);
}

// The starting octave is read once here and is fixed in the glued texts from then on.
EnglishChords::EnglishChords(const NoteParserArgs& args) : English(args) {
    m_chords.reserve(CHORD_TABLE.size());
    for (const auto& [name, notes] : CHORD_TABLE) {
        m_chords.emplace_back(std::string(name), glue_chord(notes, get_default_starting_octave()));
    }
}

std::string EnglishChords::sanitize_chord_name(std::string_view chord) {
    return capitalize(chord);
}

// Compares the text as it stands, so "am" is not found where "Am" is; the caller has to pass it
// through sanitize_chord_name first.
bool EnglishChords::is_chord_name(std::string_view text) const {
    for (const auto& [name, notes] : m_chords) {
        if (name == text) {
            return true;
        }
    }
    return false;
}

// Sanitises the name itself, so "am" with starting octave 1 gives "AC2E2". An unknown chord is no
// error: its sanitised name comes back instead of notes, and is_chord_name tells the two cases
// apart.
std::string EnglishChords::decode_chord(std::string_view chord) const {
    std::string name = sanitize_chord_name(chord);
    for (const auto& [known, notes] : m_chords) {
        if (known == name) {
            return notes;
        }
    }
    return name;
}

}  // namespace tavri::notation
