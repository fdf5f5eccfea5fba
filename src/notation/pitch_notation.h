#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/note_parser.h"

// The notations that name pitches (letters, syllables, degree numbers): one class, and one row
// of data per notation. They read a note into a pitch of the chromatic scale and place it in
// the song key (NoteParser), and name the keys of the grid for writing.
namespace tavri::notation {

enum class PitchNotationKind {
    ENGLISH,         // C to B with "#" and "b"; the octave is one digit ("C#4")
    ENGLISH_CHORDS,  // English notes plus chord names ("Am", "G7")
    DOREMI,          // solfège syllables in Latin letters ("do", "sol", "ti"); "sol4"
    DOREMI_JP,       // solfège syllables in katakana ("ド", "ファ"); "ド2"
    JIANPU,          // degrees 1 to 7, "+" per octave up and "-" per octave down ("5--", "1#+")
};

// How a notation writes the octave of a note.
enum class OctaveStyle {
    // The octave in decimal after the name: read as one digit, written only when above 1
    // ("C", "C2").
    DIGITS,
    // Read as the starting octave plus the first run of "+", or minus the first run of "-";
    // written as one "+" per octave above the first, whatever the starting octave ("1", "1+").
    SIGNS,
};

// How a name is written in the notation's chromatic scale.
enum class NameCase {
    AS_WRITTEN,
    LOWER,        // "Sol" → "sol"
    CAPITALIZED,  // "db" → "Db"
};

using MajorNotes = std::array<std::string_view, NoteParser::BASE_OF_MAJOR_SCALE>;

// What sets one pitch notation apart from the others.
struct PitchNotationRow {
    PitchNotationKind kind;
    MajorNotes major_notes;  // the names of the degrees of the major scale, from the tonic
    ChromaticScale scale;
    NotePatterns patterns;
    OctaveStyle octave_style;
    NameCase name_case;
    // Keys are written as the pitches of `NoteParserArgs::written_key` (C when absent or no
    // name here) rather than as degrees.
    bool writes_pitches;
    // Chord names stand for their notes ("Am" → "AC2E2" from the parsing octave).
    bool reads_chord_names;
};

// The row of a notation, built once.
[[nodiscard]] const PitchNotationRow& pitch_notation_row(PitchNotationKind kind);

class PitchNotation final : public NoteParser {
public:
    explicit PitchNotation(PitchNotationKind kind, const NoteParserArgs& args = {});

    [[nodiscard]] PitchNotationKind kind() const { return m_row->kind; }
    [[nodiscard]] const PitchNotationRow& row() const { return *m_row; }

    [[nodiscard]] const ChromaticScale& get_chromatic_scale() const override {
        return m_row->scale;
    }
    [[nodiscard]] const NotePatterns& get_patterns() const override { return m_row->patterns; }
    [[nodiscard]] std::optional<int> get_note_octave(std::string_view note) const override;
    [[nodiscard]] std::string sanitize_note_name(std::string_view name) const override;

    void set_shape(std::optional<Shape> shape) override;
    // The name in inv_coord_map (grid key → name, the pause included); "X" where the map has none.
    [[nodiscard]] std::string get_note_from_coord(Coord coord) const override;

    // Chord name → glued notes, in table order; empty where the notation reads no chord names.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& get_chords() const {
        return m_chords;
    }
    [[nodiscard]] bool get_has_chords() const override { return m_row->reads_chord_names; }
    // Exactly a chord name as listed (case matters).
    [[nodiscard]] bool is_chord_name(std::string_view text) const override;
    // The notes of a known chord (the name capitalised first: "am" is "Am"), or the
    // capitalised text itself.
    [[nodiscard]] std::string decode_chord(std::string_view chord) const override;

protected:
    [[nodiscard]] bool same_notation(const NoteParser& other) const override;

private:
    struct WrittenKey {
        int tonic = 0;  // a chromatic position, 0 to 11
        bool flats = false;
    };

    void build_inv_coord_map();
    [[nodiscard]] std::string degree_name(int index) const;
    [[nodiscard]] std::string pitch_name(int index, WrittenKey key) const;

    const PitchNotationRow* m_row;
    std::optional<WrittenKey> m_written_key;
    std::map<Coord, std::string> m_inv_coord_map;
    std::vector<std::pair<std::string, std::string>> m_chords;
};

}  // namespace tavri::notation
