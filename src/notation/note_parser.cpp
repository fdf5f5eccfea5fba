/*
 * Turns written notes into grid coordinates and supplies the parts that the notations share. A
 * note is first read into a Pitch (name, optional octave, chromatic position), which does not
 * depend on the song key; locate then measures it from the key's tonic, converts semitones to a
 * scale degree and the degree to a key index. Failures travel back as NoteError values, whose text
 * is built when it is asked for. Subclasses supply the regexes and the chromatic scale, and the
 * base methods work through those getters. The only state here is the locale, the starting octave
 * and the shape.
 */
#include "notation/note_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <typeinfo>

#include "notation/pitch_notation.h"
#include "support/unicode.h"

namespace tavri::notation {

namespace {

// Rounds down, where C++ division rounds toward zero: -1 over 5 gives -1, not 0. The base must not
// be zero.
[[nodiscard]] int floor_div(int number, int base) {
    const int quotient = number / base;
    return (number % base != 0 && ((number < 0) != (base < 0))) ? quotient - 1 : quotient;
}

// For a positive base the result lies between 0 and base - 1, even for negative numbers: -1 modulo
// 5 is 4.
[[nodiscard]] int floor_mod(int number, int base) {
    return number - floor_div(number, base) * base;
}

// An absent, zero or negative size becomes the harp grid. This keeps the column count positive,
// which matters because locate divides by it.
[[nodiscard]] Shape valid_shape(const std::optional<Shape>& shape) {
    if (!shape.has_value()) {
        return HARP_SHAPE;
    }
    const Shape given = shape.value();
    return (given.rows <= 0 || given.columns <= 0) ? HARP_SHAPE : given;
}

}  // namespace

// Two reasons mean that the text could not be read; the others, notes outside the key or the grid
// included, mean that it was read but has no place.
NoteErrorKind NoteError::kind() const {
    switch (m_reason) {
        case NoteErrorReason::BAD_FORMAT:
        case NoteErrorReason::PARSING_BAD_FORMAT:
            return NoteErrorKind::FORMAT;
        default:
            return NoteErrorKind::LOOKUP;
    }
}

std::string NoteError::message() const {
    // The subject is song input: a crafted song must not drive the terminal it is printed on.
    const std::string subject = support::unicode::escape_controls(m_subject);
    switch (m_reason) {
        case NoteErrorReason::BAD_FORMAT:
            return fmt::format("Note {} was not formatted correctly.", subject);
        case NoteErrorReason::NOT_IN_SCALE:
            return fmt::format("Note {} was not found in the chromatic scale.", subject);
        case NoteErrorReason::NOT_IN_KEY:
            return fmt::format("Note {} is not in the song key.", subject);
        // This text alone uses m_coord, so it is the one reason that needs a coordinate to be
        // passed in.
        case NoteErrorReason::OUT_OF_PIANO_RANGE:
            return fmt::format("Note {} is not in range of the two octaves of the Tavri piano: {}",
                               subject, to_string(m_coord));
        case NoteErrorReason::PARSING_BAD_FORMAT:
            return fmt::format("ParsingError: Note {} was not formatted correctly.", subject);
        case NoteErrorReason::PARSING_NOT_IN_SCALE:
            return fmt::format("ParsingError: Note {} was not found in the chromatic scale.",
                               subject);
        case NoteErrorReason::POSITION_NOT_IN_INVERSE:
            return fmt::format(
                "ParsingError: Chromatic position {} was not found in the inverse chromatic scale.",
                subject);
        case NoteErrorReason::INTERVAL_NOT_IN_MAJOR:
            return fmt::format("ParsingError: Interval {} is not in the major scale.", subject);
        case NoteErrorReason::NOT_IN_COORD_MAP:
            return fmt::format("Note {} was not found in the coord_map dictionary.", subject);
        case NoteErrorReason::OUT_OF_KEYBOARD_RANGE:
            return fmt::format("Note {} was not in range of the Tavri keyboard.", subject);
    }
    // Falls back to the bare subject for a reason without a case above.
    return subject;
}

ChromaticScale::ChromaticScale(std::initializer_list<std::pair<std::string_view, int>> entries) {
    m_entries.reserve(entries.size());
    for (const auto& [name, position] : entries) {
        m_entries.emplace_back(std::string(name), position);
        // try_emplace keeps the first name given for a position, so the order of the entries
        // decides the preferred spelling. Later names can still be read through m_entries.
        m_inverse.try_emplace(position, name);
    }
}

// The comparison is exact, case included, so callers bring the name into the scale's spelling
// first.
std::optional<int> ChromaticScale::position(std::string_view name) const {
    // At most a few dozen short names: a scan beats hashing here.
    for (const auto& [entry, position] : m_entries) {
        if (entry == name) {
            return position;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> ChromaticScale::preferred_name(int position) const {
    const auto found = m_inverse.find(position);
    if (found == m_inverse.end()) {
        return std::nullopt;
    }
    // The view points into the scale's own map and must not outlive the scale.
    return std::string_view(found->second);
}

// Upper case for the first character, lower for the rest: "AM7" becomes "Am7". Text with bytes
// outside ASCII goes through the Unicode helpers, since one character may then take several bytes.
std::string capitalize(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Note names are nearly always ASCII: spare the Unicode round trip.
        std::string result(text);
        for (char& c : result) {
            // The cast to unsigned char is needed because tolower and toupper are undefined for
            // negative values other than EOF.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        result[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[0])));
        return result;
    }
    // first.size is the byte length of the first character, so the cut below does not split it.
    const auto first = support::unicode::decode_first(text);
    return support::unicode::to_utf8(support::unicode::to_upper(first.code_point)) +
           support::unicode::to_lower(text.substr(first.size));
}

NoteParser::NoteParser(const NoteParserArgs& args)
    : m_locale(args.locale.value_or("en_US")),
      m_start_octave(args.start_octave),
      m_shape(valid_shape(args.shape)) {}

NoteParser::~NoteParser() = default;

void NoteParser::set_shape(std::optional<Shape> shape) {
    m_shape = valid_shape(shape);
}

// For notations without pitches: with an empty scale each name lookup comes back empty and ends as
// a "not in scale" error. It is static because a reference is returned.
const ChromaticScale& NoteParser::get_chromatic_scale() const {
    static const ChromaticScale EMPTY;
    return EMPTY;
}

// The pointer leads into the pattern set and is null for notations that have no octaves.
const support::Regex* NoteParser::get_note_octave_regex() const {
    const auto& octave = get_patterns().note_octave;
    return octave ? &*octave : nullptr;
}

std::optional<std::string_view> NoteParser::get_note_name(std::string_view note) const {
    const auto found = get_note_name_regex().search(note);
    if (!found) {
        return std::nullopt;
    }
    // A view into the caller's text, so it is valid only as long as that text is.
    return note.substr(found->begin(), found->end() - found->begin());
}

// Empty when the notation has no octave pattern, when the pattern finds nothing, or when the match
// holds something other than the digits 0 to 9. Callers put the starting octave in its place.
std::optional<int> NoteParser::get_note_octave(std::string_view note) const {
    const auto* octave_regex = get_note_octave_regex();
    if (octave_regex == nullptr) {
        return std::nullopt;
    }
    const auto found = octave_regex->search(note);
    if (!found) {
        return std::nullopt;
    }
    // The octave pattern of the letter notations is a single digit; a digit of another script
    // has no value here.
    int value = 0;
    for (const char c : found->str()) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool NoteParser::is_valid_note_name_with_octave(std::string_view note) const {
    return get_note_name_with_octave_regex().match(note).has_value();
}

bool NoteParser::is_valid_note_name(std::string_view note) const {
    return get_note_name_regex().match(note).has_value();
}

std::string NoteParser::sanitize_note_name(std::string_view name) const {
    return std::string(name);
}

// The form with an octave is tried first, so a written octave is not replaced by the starting one.
// Without an octave, key finding decides whether the note is moved above the tonic or simply put
// in the starting octave.
std::expected<ParsedNote, NoteError> NoteParser::parse_note(std::string_view note,
                                                            std::string_view song_key,
                                                            KeyFinding finding) const {
    if (is_valid_note_name_with_octave(note)) {
        const auto name = get_note_name(note);
        return ParsedNote{std::string(name.value_or(note)),
                          get_note_octave(note).value_or(m_start_octave)};
    }
    if (is_valid_note_name(note)) {
        if (finding == KeyFinding::ON) {
            return handle_note_name_without_octave(note, song_key);
        }
        return ParsedNote{std::string(note), m_start_octave};
    }
    return std::unexpected(NoteError(NoteErrorReason::BAD_FORMAT, std::string(note)));
}

std::expected<ParsedNote, NoteError> NoteParser::handle_note_name_without_octave(
    std::string_view name, std::string_view song_key) const {
    const auto position = convert_note_name_into_chromatic_position(name);
    if (!position) {
        return std::unexpected(position.error());
    }
    // A name that lies below the tonic in the scale belongs to the next octave. With the key at
    // position 7, position 0 goes one octave up, while 9 stays.
    const int octave = m_start_octave + (*position < key_position(song_key) ? 1 : 0);
    return ParsedNote{std::string(name), octave};
}

// Checks the form before the scale, so the error tells unreadable text from a well-formed name
// that the scale lacks. The lookup uses the sanitised name, while the errors quote the name as
// given.
std::expected<int, NoteError> NoteParser::convert_note_name_into_chromatic_position(
    std::string_view name) const {
    if (!is_valid_note_name(name)) {
        return std::unexpected(NoteError(NoteErrorReason::PARSING_BAD_FORMAT, std::string(name)));
    }
    const auto position = get_chromatic_scale().position(sanitize_note_name(name));
    if (!position) {
        return std::unexpected(NoteError(NoteErrorReason::PARSING_NOT_IN_SCALE, std::string(name)));
    }
    return *position;
}

// Several names can share a position; this gives the first one listed in the scale.
std::expected<std::string, NoteError> NoteParser::convert_chromatic_position_into_note_name(
    int position) const {
    const auto name = get_chromatic_scale().preferred_name(position);
    if (!name) {
        return std::unexpected(
            NoteError(NoteErrorReason::POSITION_NOT_IN_INVERSE, std::to_string(position)));
    }
    return std::string(*name);
}

std::expected<int, NoteError> NoteParser::convert_semitone_interval_to_major_scale_interval(
    int interval) {
    // The bounds are tested first, so the table is not read outside its range. A negative entry
    // marks a semitone outside the major scale, such as 1 or 6.
    if (interval < 0 || interval >= CHROMATIC_SCALE_COUNT || DEGREE_OF_SEMITONE[interval] < 0) {
        return std::unexpected(
            NoteError(NoteErrorReason::INTERVAL_NOT_IN_MAJOR, std::to_string(interval)));
    }
    return DEGREE_OF_SEMITONE[interval];
}

CoordResult NoteParser::calculate_coordinate_for_note(std::string_view note,
                                                      std::optional<std::string_view> song_key,
                                                      int note_shift, KeyFinding finding) const {
    return compute_coordinate(note, song_key, note_shift, finding);
}

// Reading comes before placing, so a malformed note is reported as such whatever the key, the
// shift or the grid.
CoordResult NoteParser::compute_coordinate(std::string_view note,
                                           std::optional<std::string_view> song_key, int note_shift,
                                           KeyFinding finding) const {
    const auto pitch = read_pitch(note);
    if (!pitch) {
        return std::unexpected(pitch.error());
    }
    return place_pitch(*pitch, note, key_position(song_key), note_shift, finding);
}

// Leaves the octave empty when none was written, unlike parse_note, because locate treats such
// notes differently during key finding.
std::expected<Pitch, NoteError> NoteParser::read_pitch(std::string_view note) const {
    Pitch pitch;
    if (is_valid_note_name_with_octave(note)) {
        pitch.name = std::string(get_note_name(note).value_or(note));
        pitch.octave = get_note_octave(note);
    } else if (is_valid_note_name(note)) {
        pitch.name = std::string(note);
    } else {
        return std::unexpected(NoteError(NoteErrorReason::BAD_FORMAT, std::string(note)));
    }
    const auto position = convert_note_name_into_chromatic_position(pitch.name);
    if (!position) {
        // The conversion reports the reasons whose text starts with "ParsingError"; here they are
        // mapped to the plain ones of the same meaning.
        const auto reason = position.error().is_format() ? NoteErrorReason::BAD_FORMAT
                                                         : NoteErrorReason::NOT_IN_SCALE;
        return std::unexpected(NoteError(reason, pitch.name));
    }
    pitch.position = *position;
    return pitch;
}

// A missing key and one that cannot be read both count as position 0, so a bad key does not make
// the note fail.
int NoteParser::key_position(std::optional<std::string_view> song_key) const {
    if (!song_key) {
        return 0;
    }
    return convert_note_name_into_chromatic_position(*song_key).value_or(0);
}

// Finds the key for a pitch. `coord` is set for ON_GRID and OFF_GRID and left untouched for
// NOT_IN_KEY.
NoteParser::Placement NoteParser::locate(const Pitch& pitch, int key_pos, int note_shift,
                                         KeyFinding finding, Coord& coord) const {
    int octave = pitch.octave.value_or(m_start_octave);
    if (!pitch.octave && finding == KeyFinding::ON && pitch.position < key_pos) {
        // Written without octave while looking for the key: the note lies in the first octave
        // above the tonic; the wrap below takes this octave off again.
        octave += 1;
    }
    // Example with the key at position 7, starting octave 4 and a note at position 0 without
    // octave. With key finding on, the octave is 5; the interval -7 wraps to 5 and the octave
    // drops to 4, so the note is the fourth degree above the tonic, index 3. With it off, the
    // octave ends at 3 and the index at -4, off the grid.
    int interval = pitch.position - key_pos;
    if (interval < 0) {
        interval += CHROMATIC_SCALE_COUNT;
        octave -= 1;
    }
    const int degree = DEGREE_OF_SEMITONE[static_cast<std::size_t>(interval)];
    if (degree < 0) {
        return Placement::NOT_IN_KEY;
    }
    // Index 0 is the tonic in the starting octave, and an octave takes seven keys. The shift is
    // added after the conversion to degrees, so it counts keys and not semitones.
    const int index =
        BASE_OF_MAJOR_SCALE * octave + degree - BASE_OF_MAJOR_SCALE * m_start_octave + note_shift;
    coord = convert_base_10_to_coordinate_of_another_base(index, get_num_columns());
    return is_coordinate_in_range(coord) ? Placement::ON_GRID : Placement::OFF_GRID;
}

// Wraps locate for callers that need the reason for a failure. The error quotes the note as
// written, not the name taken from it.
CoordResult NoteParser::place_pitch(const Pitch& pitch, std::string_view note, int key_pos,
                                    int note_shift, KeyFinding finding) const {
    Coord coord;
    switch (locate(pitch, key_pos, note_shift, finding, coord)) {
        case Placement::ON_GRID:
            return coord;
        case Placement::NOT_IN_KEY:
            return std::unexpected(NoteError(NoteErrorReason::NOT_IN_KEY, std::string(note)));
        case Placement::OFF_GRID:
            break;
    }
    // The error takes the computed coordinate along, as its message prints it.
    return std::unexpected(
        NoteError(NoteErrorReason::OUT_OF_PIANO_RANGE, std::string(note), coord));
}

// Answers the same question as place_pitch without building an error, so one pitch can be tried
// against many keys without making strings.
bool NoteParser::can_place_pitch(const Pitch& pitch, int key_pos, int note_shift,
                                 KeyFinding finding) const {
    Coord coord;
    return locate(pitch, key_pos, note_shift, finding, coord) == Placement::ON_GRID;
}

// Rounding down keeps the column within the row for negative numbers: -1 in base 5 is row -1,
// column 4, so notes below the grid show up as a negative row.
Coord NoteParser::convert_base_10_to_coordinate_of_another_base(int number, int base) {
    return Coord{floor_div(number, base), floor_mod(number, base)};
}

bool NoteParser::is_coordinate_in_range(Coord coord) const {
    return coord.row >= 0 && coord.row < get_num_rows() && coord.column >= 0 &&
           coord.column < get_num_columns();
}

// Moves a coordinate by whole octaves of seven keys until it fits, which keeps the scale degree.
// Returns nothing for a grid smaller than an octave, where a fitting key may not exist.
std::optional<Coord> NoteParser::fold_into_range(Coord off_grid) const {
    const int keys = get_num_rows() * get_num_columns();
    if (keys < BASE_OF_MAJOR_SCALE) {
        return std::nullopt;
    }
    int index = off_grid.row * get_num_columns() + off_grid.column;
    if (index < 0) {
        // Lands in the lowest seven keys: -1 becomes 6.
        index = floor_mod(index, BASE_OF_MAJOR_SCALE);
    } else if (index >= keys) {
        // Takes off just enough octaves to land in the top seven keys. With 15 keys, index 15
        // loses one octave and becomes 8, 21 becomes 14, and 22 loses two and becomes 8.
        index -= BASE_OF_MAJOR_SCALE *
                 floor_div(index - keys + BASE_OF_MAJOR_SCALE, BASE_OF_MAJOR_SCALE);
    }
    return convert_base_10_to_coordinate_of_another_base(index, get_num_columns());
}

bool NoteParser::same_notation(const NoteParser& other) const {
    // Compares exact dynamic types, so a derived notation counts as different from its base.
    return typeid(*this) == typeid(other);
}

// Translates a note name into English, or from English into this notation when `reverse` is set.
// The chromatic position is the bridge: numbered "5" is position 7, which is "G" in English. Text
// in which the source finds no name comes back unchanged.
std::optional<std::string> NoteParser::english_note_name(std::string_view notes_string,
                                                         bool reverse) const {
    // Built on the first call and then shared by later ones.
    static const PitchNotation ENGLISH(PitchNotationKind::ENGLISH);
    const NoteParser& source = reverse ? static_cast<const NoteParser&>(ENGLISH) : *this;
    const NoteParser& target = reverse ? *this : static_cast<const NoteParser&>(ENGLISH);
    if (source.same_notation(target)) {
        return std::string(notes_string);
    }
    const auto found = source.get_note_name_regex().match(notes_string);
    if (!found) {
        return std::string(notes_string);
    }
    const std::string name = source.sanitize_note_name(found->str());
    if (const auto position = source.get_chromatic_scale().position(name)) {
        if (const auto translated = target.get_chromatic_scale().preferred_name(*position)) {
            return std::string(*translated);
        }
    }
    // Reached when one of the two scales lacks the note, as with notations that have no scale. The
    // name is then kept only as far as the target can read it as its own, and the result is empty
    // otherwise.
    const auto target_match = target.get_note_name_regex().match(name);
    if (!target_match) {
        return std::nullopt;
    }
    return std::string(target_match->str());
}

}  // namespace tavri::notation
