/*
 * Gives numbered notation its scale, its regexes and its way of reading octaves, all on top of
 * PitchNotation. Octaves are written as signs and not as a digit, so the base class's digit
 * reading cannot serve and get_note_octave counts signs instead.
 */
#include "notation/jianpu.h"

namespace tavri::notation {

namespace {

constexpr MajorNotes JIANPU_MAJOR_NOTES{"1", "2", "3", "4", "5", "6", "7"};

// Length of the first run of `sign` in the text; 0 when there is none.
[[nodiscard]] int first_run(std::string_view text, char sign) {
    // Later runs are ignored: in "5--" the run starts at 1 and ends with the text, which gives 2.
    const auto start = text.find(sign);
    if (start == std::string_view::npos) {
        return 0;
    }
    const auto end = text.find_first_not_of(sign, start);
    return static_cast<int>((end == std::string_view::npos ? text.size() : end) - start);
}

}  // namespace

Jianpu::Jianpu(const NoteParserArgs& args)
    : PitchNotation(args, JIANPU_MAJOR_NOTES, OctaveStyle::SIGNS) {}

const ChromaticScale& Jianpu::chromatic_scale() {
    // Where two names share a position, the sharp comes first and so becomes the preferred one:
    // position 1 is written "1#", not "2b".
    static const ChromaticScale SCALE{{"1", 0},   {"1#", 1}, {"2b", 1}, {"2", 2},  {"2#", 3},
                                      {"3b", 3},  {"3", 4},  {"4", 5},  {"4#", 6}, {"5b", 6},
                                      {"5", 7},   {"5#", 8}, {"6b", 8}, {"6", 9},  {"6#", 10},
                                      {"7b", 10}, {"7", 11}};
    return SCALE;
}

const NotePatterns& Jianpu::patterns() {
    static const NotePatterns PATTERNS{
        support::Regex("([1234567][b#♭♯]?[\\+\\-]+)"),
        support::Regex("([1234567][b#♭♯]?)"),
        support::Regex("[\\+\\-]+"),
        support::Regex("\\b[1234567][b#♭♯]?[\\+\\-]?\\b"),
        support::Regex("[^1234567b#♭♯]+"),
        support::Regex("[^\\+\\-]+"),
    };
    return PATTERNS;
}

std::optional<int> Jianpu::get_note_octave(std::string_view note) const {
    // Plus signs are looked for first, so they win when a note has both. From starting octave 4,
    // "1#+" gives 5 and "5--" gives 2.
    if (const int up = first_run(note, '+'); up > 0) {
        return get_default_starting_octave() + up;
    }
    return get_default_starting_octave() - first_run(note, '-');
}

}  // namespace tavri::notation
