#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/modes.h"
#include "notation/note_parser.h"
#include "parsers/song_input.h"
#include "parsers/song_splitter.h"

// Guesses what the user did not say: the notation a song text is written in, the key of a song
// in a pitch notation, and the usual time between the notes of a timed recording.
namespace tavri::parsers {

// Readers of the foreign song forms that detection consults. A reader left empty never
// recognises its form.
struct ForeignSongReaders {
    // Whether the lines are a JSON song recording.
    std::function<bool(const std::vector<std::string>&)> is_json;
    // Whether the lines are an HTML sheet.
    std::function<bool(const std::vector<std::string>&)> is_html;
    // The first key signature of a MIDI file (an English key name), absent when it has none.
    std::function<std::optional<std::string>(std::string_view bytes)> midi_key_signature;
    // The notes of a MIDI file as lines of English notes; empty when it has none.
    std::function<std::vector<std::string>(std::string_view bytes)> midi_notes;
};

// The selection rule shared by notation and key detection, given the scores of the items in
// their input order: absent without scores; the one item when there is one; the single perfect
// item; every perfect item when two or more are perfect; when the best is below the threshold,
// those above 0.75 × threshold; otherwise those whose score divided by the best is above the
// threshold. Items come out best first, ties in input order; the list may be empty.
template <class Item>
[[nodiscard]] std::optional<std::vector<Item>> most_likely(const std::vector<double>& scores,
                                                           const std::vector<Item>& items,
                                                           double threshold = 0.9) {
    const std::size_t count = std::min(scores.size(), items.size());
    if (count == 0) {
        return std::nullopt;
    }
    if (count == 1) {
        return std::vector<Item>{items.front()};
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    const double best = scores[order[0]];
    const double second = scores[order[1]];
    std::vector<Item> chosen;
    const auto keep_if = [&](auto&& predicate) {
        for (const std::size_t i : order) {
            if (predicate(scores[i])) {
                chosen.push_back(items[i]);
            }
        }
    };
    if (best == 1.0 && second < 1.0) {
        chosen.push_back(items[order[0]]);
    } else if (best == 1.0 && second == 1.0) {
        keep_if([](double score) { return score == 1.0; });
    } else if (best < threshold) {
        keep_if([&](double score) { return score > 0.75 * threshold; });
    } else {
        keep_if([&](double score) { return score / best > threshold; });
    }
    return chosen;
}

// What notation detection makes of a song: the likely notations, most likely first (empty when
// none fits), and the other text notations that read most of its notes all the same (scoring
// above 0.75 × the threshold), best first. Letters and digits of one notation often read as
// another's, so these are worth trying too.
struct NotationGuess {
    std::vector<model::InputMode> likely;
    std::vector<model::InputMode> also_readable;
};

class MusicTheory {
public:
    // `splitter` cuts song text into notes; notation candidates are made with `args` (locale
    // and grid shape); `note_parser` is the current notation's, null when none is chosen;
    // `readers` recognise the foreign song forms.
    MusicTheory(SongSplitter splitter, notation::NoteParserArgs args,
                std::shared_ptr<const notation::NoteParser> note_parser,
                ForeignSongReaders readers);

    // The likely notations of a song, most likely first; may be empty.
    [[nodiscard]] std::vector<model::InputMode> detect_input_mode(const SongInput& input) const;
    [[nodiscard]] std::vector<model::InputMode> detect_input_mode(std::string_view text) const;
    // The same detection, with the other notations that read the song.
    [[nodiscard]] NotationGuess guess_input_mode(const SongInput& input) const;

    // The likely keys of a song, named in the current notation, most likely first; absent when
    // the notation names no pitches or a MIDI file holds no notes. A MIDI file is recognised by
    // its header whether it came as bytes or as text. Throws SongParserError when there is no
    // notation.
    [[nodiscard]] std::optional<std::vector<std::string>> find_key(const SongInput& input) const;
    [[nodiscard]] std::optional<std::vector<std::string>> find_key(std::string_view text) const;

    // Typical differences between successive note start times, at most three, most frequent
    // first, only those above 2. `chord_delay` is not used: callers filter the result.
    // Differences below -1 or beyond 1e15 (and non-finite ones) are left out of the histogram.
    [[nodiscard]] static std::vector<double> analyze_tempo(const std::vector<double>& times,
                                                           double chord_delay = 0);
    // Positions (barycentres) of at most `max_peaks` peaks of the histogram y over the evenly
    // spaced labels x, highest first, each at least `threshold` × the highest count.
    [[nodiscard]] static std::vector<double> find_peaks(const std::vector<double>& x,
                                                        const std::vector<double>& y,
                                                        double threshold, int max_peaks = 3);

private:
    // The score of each text notation (the share of its notes that read), in declaration order.
    [[nodiscard]] std::vector<double> score_text_notations(
        const std::vector<std::string>& lines) const;

    SongSplitter m_splitter;
    notation::NoteParserArgs m_args;
    std::shared_ptr<const notation::NoteParser> m_note_parser;
    ForeignSongReaders m_readers;
};

}  // namespace tavri::parsers
