/*
 * Supplies PitchNotation with the data of two solfège notations: the major note names, the
 * semitone of each spelling and the patterns that find notes in a text. The katakana class passes
 * its own names through the protected constructor and overrides the tables, but keeps the
 * lower-casing.
 */
#include "notation/doremi.h"

#include "support/unicode.h"

namespace tavri::notation {

namespace {

constexpr MajorNotes DOREMI_MAJOR_NOTES{"do", "re", "mi", "fa", "sol", "la", "si"};
constexpr MajorNotes DOREMIJP_MAJOR_NOTES{"ド", "レ", "ミ", "ファ", "ソ", "ラ", "シ"};

}  // namespace

Doremi::Doremi(const NoteParserArgs& args) : Doremi(args, DOREMI_MAJOR_NOTES) {}

Doremi::Doremi(const NoteParserArgs& args, const MajorNotes& major_notes)
    : PitchNotation(args, major_notes, OctaveStyle::DIGITS) {}

const ChromaticScale& Doremi::chromatic_scale() {
    // Several spellings may share a semitone: "sol" and "so" are both 7, "si" and "ti" both 11.
    // The keys are lower case, the form sanitize_note_name returns.
    static const ChromaticScale SCALE{{"do", 0},  {"do#", 1}, {"reb", 1},  {"re", 2},   {"re#", 3},
                                      {"mib", 3}, {"mi", 4},  {"fa", 5},   {"fa#", 6},  {"solb", 6},
                                      {"sob", 6}, {"sol", 7}, {"so", 7},   {"sol#", 8}, {"so#", 8},
                                      {"lab", 8}, {"la", 9},  {"la#", 10}, {"sib", 10}, {"tib", 10},
                                      {"si", 11}, {"ti", 11}};
    return SCALE;
}

const NotePatterns& Doremi::patterns() {
    // The fields are filled by position, so the order must stay. Each letter is matched on its
    // own, so "de" matches too although the scale has no such note; the optional l admits both
    // "so" and "sol".
    static const NotePatterns PATTERNS{
        support::Regex("([DRMFSLTdrmfslt][OEIAoeia][Ll]?[b#♭♯]?\\d)"),
        support::Regex("([DRMFSLTdrmfslt][OEIAoeia][Ll]?[b#♭♯]?)"),
        support::Regex("\\d"),
        support::Regex("\\b[DRMFSLTdrmfslt][OEIAoeia][Ll]?[b#♭♯]?\\d?\\b"),
        support::Regex("[^DRMFSLTOEIAdrmfsltoeiab#♭♯]+"),
        support::Regex("[^\\d]+"),
    };
    return PATTERNS;
}

std::string Doremi::sanitize_note_name(std::string_view name) const {
    return support::unicode::to_lower(name);
}

DoremiJP::DoremiJP(const NoteParserArgs& args) : Doremi(args, DOREMIJP_MAJOR_NOTES) {}

const ChromaticScale& DoremiJP::chromatic_scale() {
    static const ChromaticScale SCALE{
        {"ド", 0},  {"ド#", 1},  {"レb", 1},   {"レ", 2},   {"レ#", 3}, {"ミb", 3},
        {"ミ", 4},  {"ファ", 5}, {"ファ#", 6}, {"ソb", 6},  {"ソ", 7},  {"ソ#", 8},
        {"ラb", 8}, {"ラ", 9},   {"ラ#", 10},  {"シb", 10}, {"シ", 11}};
    return SCALE;
}

const NotePatterns& DoremiJP::patterns() {
    // The small ァ is optional because ファ is the only name here written with two characters.
    static const NotePatterns PATTERNS{
        support::Regex("([ドレミフソラシ][ァ]?[b#♭♯]?\\d)"),
        support::Regex("([ドレミフソラシ][ァ]?[b#♭♯]?)"),
        support::Regex("\\d"),
        support::Regex("\\b[ドレミフソラシ][ァ]?[b#♭♯]?\\d?\\b"),
        support::Regex("[^ドレミフソラシァb#♭♯]+"),
        support::Regex("[^\\d]+"),
    };
    return PATTERNS;
}

}  // namespace tavri::notation
