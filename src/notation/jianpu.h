#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "notation/pitch_notation.h"

namespace tavri::notation {

// Numbered notation: degrees 1 to 7, "+" per octave up and "-" per octave down ("5--", "1#+").
class Jianpu : public PitchNotation {
public:
    explicit Jianpu(const NoteParserArgs& args = {});

    [[nodiscard]] static const ChromaticScale& chromatic_scale();
    [[nodiscard]] static const NotePatterns& patterns();

    [[nodiscard]] const ChromaticScale& get_chromatic_scale() const override {
        return chromatic_scale();
    }
    [[nodiscard]] const NotePatterns& get_patterns() const override { return patterns(); }
    // The starting octave plus the first run of "+", or minus the first run of "-"; the
    // starting octave when the note has neither.
    [[nodiscard]] std::optional<int> get_note_octave(std::string_view note) const override;
};

}  // namespace tavri::notation
