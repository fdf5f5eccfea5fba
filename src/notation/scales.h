#pragma once

#include <array>
#include <cstddef>

// The twelve-tone scale and the major scale on it, shared by the note parsers (names to grid
// keys) and the MIDI output (grid keys to pitches).
namespace tavri::notation {

inline constexpr int CHROMATIC_SCALE_COUNT = 12;
inline constexpr int BASE_OF_MAJOR_SCALE = 7;

// Semitones above the tonic of the seven degrees of the major scale.
inline constexpr std::array<int, BASE_OF_MAJOR_SCALE> MAJOR_SCALE_SEMITONES{0, 2, 4, 5, 7, 9, 11};

// The inverse: semitones above the tonic → degree of the major scale; -1 where there is none.
inline constexpr std::array<int, CHROMATIC_SCALE_COUNT> DEGREE_OF_SEMITONE = [] {
    std::array<int, CHROMATIC_SCALE_COUNT> degrees{};
    degrees.fill(-1);
    for (int degree = 0; degree < BASE_OF_MAJOR_SCALE; ++degree) {
        degrees[static_cast<std::size_t>(MAJOR_SCALE_SEMITONES[static_cast<std::size_t>(degree)])] =
            degree;
    }
    return degrees;
}();

// Semitones from the tonic up to the key at `index` (0 or more) of an instrument, whose keys
// climb the major scale one degree each: the same for every key, so a key's pitch is its
// tonic's plus this.
[[nodiscard]] constexpr int semitones_above_tonic(int index) {
    return CHROMATIC_SCALE_COUNT * (index / BASE_OF_MAJOR_SCALE) +
           MAJOR_SCALE_SEMITONES[static_cast<std::size_t>(index % BASE_OF_MAJOR_SCALE)];
}

}  // namespace tavri::notation
