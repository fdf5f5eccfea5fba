#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/pitch_notation.h"

namespace tavri::notation {

// English letter names C to B with "#" and "b" accidentals; the octave is one digit ("C#4").
// Keys are written as the pitches of `args.written_key` (C when absent or not an English name).
class English : public PitchNotation {
public:
    explicit English(const NoteParserArgs& args = {});

    [[nodiscard]] static const ChromaticScale& chromatic_scale();
    [[nodiscard]] static const NotePatterns& patterns();

    [[nodiscard]] const ChromaticScale& get_chromatic_scale() const override {
        return chromatic_scale();
    }
    [[nodiscard]] const NotePatterns& get_patterns() const override { return patterns(); }
    // First character upper case, the rest lower ("db" → "Db").
    [[nodiscard]] std::string sanitize_note_name(std::string_view name) const override;
};

// English notes plus chord names ("Am", "G7"): a chord name stands for its notes, glued into one
// English chord ("Am" → "AC2E2" from the parsing octave).
class EnglishChords : public English {
public:
    explicit EnglishChords(const NoteParserArgs& args = {});

    // Chord name → glued notes, in table order.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& get_chords() const {
        return m_chords;
    }
    // Lower case throughout, then the first character upper case ("AM7" → "Am7").
    [[nodiscard]] static std::string sanitize_chord_name(std::string_view chord);

    [[nodiscard]] bool get_has_chords() const override { return true; }
    // Exactly a chord name as listed (case matters).
    [[nodiscard]] bool is_chord_name(std::string_view text) const override;
    // The notes of a known chord, or the sanitised text itself.
    [[nodiscard]] std::string decode_chord(std::string_view chord) const override;

private:
    std::vector<std::pair<std::string, std::string>> m_chords;
};

}  // namespace tavri::notation
