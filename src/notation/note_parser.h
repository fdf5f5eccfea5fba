#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/constants.h"
#include "model/coord.h"
#include "model/modes.h"
#include "notation/scales.h"
#include "support/regex.h"

// Note parsers: one class per notation turns a written note into a key of the instrument grid.
// A note that cannot be read is an ordinary result (NoteError), never an exception: the song
// parser marks the icon broken and goes on, and key finding tries every note in twelve keys.
namespace tavri::notation {

// Grid keys and grid sizes are the model's: (-1, -1) is the pause.
using model::Coord;
using model::PAUSE_COORD;
using model::Shape;
using model::to_string;

inline constexpr Shape HARP_SHAPE{3, 5};
inline constexpr Shape DRUM_SHAPE{2, 4};

inline constexpr std::string_view PAUSE_NAME = ".";
// Name of a key that a notation does not name (and of a broken icon in text output).
inline constexpr std::string_view UNNAMED_KEY = "X";
// Octave of the first key when reading pitch notations.
inline constexpr int DEFAULT_PARSING_START_OCTAVE = model::constants::PARSING_START_OCTAVE;

// Why a note could not be read. The message is only formatted when asked for, so a failed
// note costs no more than a copy of its (short) text.
enum class NoteErrorKind { LOOKUP, FORMAT };
enum class NoteErrorReason {
    BAD_FORMAT,          // "Note {} was not formatted correctly."
    NOT_IN_SCALE,        // "Note {} was not found in the chromatic scale."
    NOT_IN_KEY,          // "Note {} is not in the song key."
    OUT_OF_PIANO_RANGE,  // "Note {} is not in range of the two octaves of the Tavri piano: (r, c)"
    PARSING_BAD_FORMAT,  // "ParsingError: Note {} was not formatted correctly."
    PARSING_NOT_IN_SCALE,     // "ParsingError: Note {} was not found in the chromatic scale."
    POSITION_NOT_IN_INVERSE,  // "ParsingError: Chromatic position {} was not found in ..."
    INTERVAL_NOT_IN_MAJOR,    // "ParsingError: Interval {} is not in the major scale."
    NOT_IN_COORD_MAP,         // "Note {} was not found in the coord_map dictionary."
    OUT_OF_KEYBOARD_RANGE,    // "Note {} was not in range of the Tavri keyboard."
};

class NoteError {
public:
    NoteError(NoteErrorReason reason, std::string subject, Coord coord = PAUSE_COORD)
        : m_reason(reason), m_subject(std::move(subject)), m_coord(coord) {}

    [[nodiscard]] NoteErrorKind kind() const;
    [[nodiscard]] bool is_lookup() const { return kind() == NoteErrorKind::LOOKUP; }
    [[nodiscard]] bool is_format() const { return kind() == NoteErrorKind::FORMAT; }
    [[nodiscard]] NoteErrorReason reason() const { return m_reason; }
    // The note, name, position or interval the message is about.
    [[nodiscard]] const std::string& subject() const { return m_subject; }
    // The user-facing message.
    [[nodiscard]] std::string message() const;
    // Where the note would lie: off the grid for OUT_OF_PIANO_RANGE, the pause otherwise.
    [[nodiscard]] Coord coord() const { return m_coord; }

private:
    NoteErrorReason m_reason;
    std::string m_subject;
    Coord m_coord;
};

using CoordResult = std::expected<Coord, NoteError>;

// Whether a note is computed for key finding: a note written without octave is then placed in
// the first octave above the tonic of the tried key.
enum class KeyFinding { OFF, ON };

// What becomes of a note in the song key that lies outside the instrument's keys: it is lost
// (STRICT), or moved by whole octaves onto the nearest keys of the same name (FOLD).
enum class RangeFit { STRICT, FOLD };

// Construction arguments shared by every notation; factories pass them through.
struct NoteParserArgs {
    // Absent: "en_US"; the keyboard notation then picks its layout from $LANG.
    std::optional<std::string> locale = std::nullopt;
    int start_octave = DEFAULT_PARSING_START_OCTAVE;
    // Absent (or with a zero or negative size): the harp's (3, 5).
    std::optional<Shape> shape = std::nullopt;
    // Gamepad layout nickname ("PS1"); other notations ignore it.
    std::optional<std::string> layout = std::nullopt;
    // English name of the key whose pitches the English notation writes keys as (absent: C).
    // The other notations name keys by their degree above the tonic and ignore it.
    std::optional<std::string> written_key = std::nullopt;
};

// Every accepted written form of each pitch class (0 to 11), in table order; the first name of
// a position is its preferred name.
class ChromaticScale {
public:
    ChromaticScale() = default;
    ChromaticScale(std::initializer_list<std::pair<std::string_view, int>> entries);

    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] const std::vector<std::pair<std::string, int>>& entries() const {
        return m_entries;
    }
    // Position of an exact (already sanitised) name; absent when not listed.
    [[nodiscard]] std::optional<int> position(std::string_view name) const;
    // The first name listed for a position; absent when none.
    [[nodiscard]] std::optional<std::string_view> preferred_name(int position) const;
    // Position → preferred name.
    [[nodiscard]] const std::map<int, std::string>& inverse() const { return m_inverse; }

private:
    std::vector<std::pair<std::string, int>> m_entries;
    std::map<int, std::string> m_inverse;
};

// The patterns of a notation, compiled once. `note_octave` is absent where the notation has no
// octave part.
struct NotePatterns {
    support::Regex note_name_with_octave;
    support::Regex note_name;  // one group: the name alone; cuts chords into notes
    std::optional<support::Regex> note_octave;
    support::Regex single_note_name;  // one whole note standing alone (notation detection)
    support::Regex not_note_name;     // runs of characters that cannot belong to a name
    support::Regex not_octave;        // runs of characters that cannot belong to an octave
};

// A note read into its pitch class and octave.
struct ParsedNote {
    std::string name;
    int octave = 0;
};

// A note read once, before it is placed in any key (key finding reads each note once and then
// tries twelve keys). `octave` is absent when the note was written without one.
struct Pitch {
    std::string name;
    int position = 0;
    std::optional<int> octave;
};

class NoteParser {
public:
    static constexpr int CHROMATIC_SCALE_COUNT = notation::CHROMATIC_SCALE_COUNT;
    static constexpr int BASE_OF_MAJOR_SCALE = notation::BASE_OF_MAJOR_SCALE;

    explicit NoteParser(const NoteParserArgs& args = {});
    virtual ~NoteParser();
    NoteParser(const NoteParser&) = delete;
    NoteParser& operator=(const NoteParser&) = delete;

    [[nodiscard]] const std::string& get_locale() const { return m_locale; }
    [[nodiscard]] int get_num_rows() const { return m_shape.rows; }
    [[nodiscard]] int get_num_columns() const { return m_shape.columns; }
    [[nodiscard]] Shape get_shape() const { return m_shape; }
    // Absent or empty gives (3, 5); notations with coordinate maps rebuild them.
    virtual void set_shape(std::optional<Shape> shape);
    [[nodiscard]] int get_default_starting_octave() const { return m_start_octave; }

    // Empty for grid and button notations.
    [[nodiscard]] virtual const ChromaticScale& get_chromatic_scale() const;
    [[nodiscard]] const std::map<int, std::string>& get_inverse_chromatic_scale() const {
        return get_chromatic_scale().inverse();
    }

    [[nodiscard]] virtual const NotePatterns& get_patterns() const = 0;
    [[nodiscard]] const support::Regex& get_note_name_with_octave_regex() const {
        return get_patterns().note_name_with_octave;
    }
    [[nodiscard]] const support::Regex& get_note_name_regex() const {
        return get_patterns().note_name;
    }
    // Null where the notation has no octave pattern.
    [[nodiscard]] const support::Regex* get_note_octave_regex() const;
    [[nodiscard]] const support::Regex& get_single_note_name_regex() const {
        return get_patterns().single_note_name;
    }
    [[nodiscard]] const support::Regex& get_not_note_name_regex() const {
        return get_patterns().not_note_name;
    }
    [[nodiscard]] const support::Regex& get_not_octave_regex() const {
        return get_patterns().not_octave;
    }

    // First match of the name pattern anywhere in the note (a view into `note`), or absent.
    [[nodiscard]] std::optional<std::string_view> get_note_name(std::string_view note) const;
    // Octave written in the note, or absent when it has none.
    [[nodiscard]] virtual std::optional<int> get_note_octave(std::string_view note) const;
    // Whether the pattern matches at the start of the note (the rest is not examined).
    [[nodiscard]] bool is_valid_note_name_with_octave(std::string_view note) const;
    [[nodiscard]] bool is_valid_note_name(std::string_view note) const;
    // The name as written in the chromatic scale (case rules of the notation).
    [[nodiscard]] virtual std::string sanitize_note_name(std::string_view name) const;

    // (name, octave) of a note; format error when it does not start with a note name.
    [[nodiscard]] std::expected<ParsedNote, NoteError> parse_note(
        std::string_view note, std::string_view song_key,
        KeyFinding finding = KeyFinding::OFF) const;
    [[nodiscard]] std::expected<ParsedNote, NoteError> handle_note_name_without_octave(
        std::string_view name, std::string_view song_key) const;
    [[nodiscard]] std::expected<int, NoteError> convert_note_name_into_chromatic_position(
        std::string_view name) const;
    [[nodiscard]] std::expected<std::string, NoteError> convert_chromatic_position_into_note_name(
        int position) const;
    [[nodiscard]] static std::expected<int, NoteError>
    convert_semitone_interval_to_major_scale_interval(int interval);

    // The grid key of one note in the song key, moved by `note_shift` keys (7 per octave).
    // An absent key counts as "C". Lookup or format error when the note cannot be placed.
    [[nodiscard]] CoordResult calculate_coordinate_for_note(
        std::string_view note, std::optional<std::string_view> song_key = "C", int note_shift = 0,
        KeyFinding finding = KeyFinding::OFF) const;

    // The two halves of the pitch calculation, for callers that place one note in many keys.
    // read_pitch fails with the errors the full calculation gives before the key matters.
    [[nodiscard]] std::expected<Pitch, NoteError> read_pitch(std::string_view note) const;
    // Chromatic position of a song key; 0 (C) when the key is absent or not a name here.
    [[nodiscard]] int key_position(std::optional<std::string_view> song_key) const;
    [[nodiscard]] CoordResult place_pitch(const Pitch& pitch, std::string_view note,
                                          int key_position, int note_shift,
                                          KeyFinding finding) const;
    // Whether place_pitch would succeed, without building an error (key finding counts only).
    [[nodiscard]] bool can_place_pitch(const Pitch& pitch, int key_position, int note_shift,
                                       KeyFinding finding) const;

    // (number floor-divided by base, number modulo base, never negative).
    [[nodiscard]] static Coord convert_base_10_to_coordinate_of_another_base(int number, int base);
    [[nodiscard]] bool is_coordinate_in_range(Coord coord) const;
    // The key a whole number of octaves (7 keys) from an off-grid key, nearest to it, that lies
    // on the grid; absent when the grid holds less than an octave.
    [[nodiscard]] std::optional<Coord> fold_into_range(Coord off_grid) const;

    // The English name of a note name of this notation, or with `reverse` the name here of an
    // English name; the text unchanged when it does not start with a name; absent when a
    // translated name has no counterpart.
    [[nodiscard]] std::optional<std::string> english_note_name(std::string_view notes_string,
                                                               bool reverse = false) const;

    // The notation's name of a grid key ("X" where it has none, "." for the pause).
    [[nodiscard]] virtual std::string get_note_from_coord(Coord coord) const = 0;

    // Chord names (only the chord notation has them): whether there are any, whether a text is
    // exactly one, and the glued notes of a chord (anything else comes back as written).
    [[nodiscard]] virtual bool get_has_chords() const { return false; }
    [[nodiscard]] virtual bool is_chord_name(std::string_view /*text*/) const { return false; }
    [[nodiscard]] virtual std::string decode_chord(std::string_view chord) const {
        return std::string(chord);
    }

protected:
    // The pitch calculation; grid and button notations replace it with a table lookup.
    [[nodiscard]] virtual CoordResult compute_coordinate(std::string_view note,
                                                         std::optional<std::string_view> song_key,
                                                         int note_shift, KeyFinding finding) const;
    // Whether `other` is the same notation as this one (translation is then the identity).
    [[nodiscard]] virtual bool same_notation(const NoteParser& other) const;

private:
    enum class Placement { ON_GRID, NOT_IN_KEY, OFF_GRID };
    [[nodiscard]] Placement locate(const Pitch& pitch, int key_position, int note_shift,
                                   KeyFinding finding, Coord& coord) const;

    std::string m_locale;
    int m_start_octave;
    Shape m_shape;
};

// "C"-style helper used by several notations: first code point upper case, the rest lower.
[[nodiscard]] std::string capitalize(std::string_view text);

}  // namespace tavri::notation
