#pragma once

#include <string>
#include <string_view>

#include "notation/pitch_notation.h"

namespace tavri::notation {

// Solfège syllables in Latin letters ("do", "sol", "ti"); the octave is one digit ("sol4").
class Doremi : public PitchNotation {
public:
    explicit Doremi(const NoteParserArgs& args = {});

    [[nodiscard]] static const ChromaticScale& chromatic_scale();
    [[nodiscard]] static const NotePatterns& patterns();

    [[nodiscard]] const ChromaticScale& get_chromatic_scale() const override {
        return chromatic_scale();
    }
    [[nodiscard]] const NotePatterns& get_patterns() const override { return patterns(); }
    // Lower case throughout ("Sol" → "sol").
    [[nodiscard]] std::string sanitize_note_name(std::string_view name) const override;

protected:
    Doremi(const NoteParserArgs& args, const MajorNotes& major_notes);
};

// Solfège syllables in katakana ("ド", "ファ"); the octave is one digit.
class DoremiJP : public Doremi {
public:
    explicit DoremiJP(const NoteParserArgs& args = {});

    [[nodiscard]] static const ChromaticScale& chromatic_scale();
    [[nodiscard]] static const NotePatterns& patterns();

    [[nodiscard]] const ChromaticScale& get_chromatic_scale() const override {
        return chromatic_scale();
    }
    [[nodiscard]] const NotePatterns& get_patterns() const override { return patterns(); }
};

}  // namespace tavri::notation
