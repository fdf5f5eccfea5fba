#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/constants.h"
#include "model/modes.h"

// The limits and default answer of each question about a song, in one place: the stock queries
// of the dialogue, the one-shot options that stand for them, their checks and their help text
// all read them from here.
namespace tavri::model::questions {

// A question answered by a whole number within [low, high].
struct NumberQuestion {
    std::string_view query;   // the stock query that asks it
    std::string_view option;  // the one-shot option that answers it
    int low;
    int high;
    int default_answer;
};

// A question answered by one member of an enumeration.
template <Mode E>
struct ChoiceQuestion {
    std::string_view query;
    std::string_view option;
    E default_answer;
};

// A question answered by one word of a fixed list; the first word is the default.
template <std::size_t N>
struct WordQuestion {
    std::string_view option;
    std::array<std::string_view, N> words;
    [[nodiscard]] constexpr std::string_view default_answer() const { return words.front(); }
};

// Beats per minute of the sound formats: the bounds a song's tempo is held to everywhere.
inline constexpr NumberQuestion TEMPO{"song_bpm", "--bpm", constants::MIN_BPM, constants::MAX_BPM,
                                      constants::DEFAULT_BPM};
// Octaves the notes of a pitch notation are moved by.
inline constexpr NumberQuestion OCTAVE_SHIFT{"octave_shift", "--octave", -6, 6, 0};

inline constexpr ChoiceQuestion<InstrumentType> INSTRUMENT{"instrument_type", "--instrument",
                                                           InstrumentType::HARP};
inline constexpr ChoiceQuestion<GamePlatform> PLATFORM{"game_platform", "--platform",
                                                       GamePlatform::MOBILE};
inline constexpr ChoiceQuestion<AspectRatio> ASPECT_RATIO{"aspect_ratio", "--aspect",
                                                          AspectRatio::WIDESCREEN};

// The one-shot mode alone asks these; the dialogue takes the theme of its front end and
// never folds notes.
inline constexpr WordQuestion<2> THEME{"--theme", {"light", "dark"}};
inline constexpr WordQuestion<2> FIT{"--fit", {"fold", "strict"}};

// A member's name as the one-shot options spell it: lower case.
template <Mode E>
[[nodiscard]] std::string option_word(E member) {
    std::string word(member_name(member));
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return word;
}

}  // namespace tavri::model::questions
