/*
 * Notation and key detection cut a song into notes, score each candidate by the share of notes it
 * can read or place, and pass the scores to most_likely. That function pairs scores with
 * candidates by index, so both lists must be built in the same order. Tempo and peak finding fill
 * a sparse histogram instead; peaks_of then takes its tallest slot again and again, lets
 * barycentre refine the position, and removes the slots around it before the next search. All
 * counting happens in local variables, so no result is cached between calls.
 */
#include "parsers/music_theory.h"

#include <cmath>
#include <map>
#include <memory>

#include "notation/factory.h"
#include "notation/note_parser.h"
#include "parsers/song_parser_error.h"
#include "support/regex.h"
#include "support/string_map.h"

namespace tavri::parsers {

namespace {

using model::InputMode;

// The notations a typed song may be in, in declaration order; the foreign forms are recognised
// by their readers instead.
constexpr std::array<InputMode, 7> TEXT_NOTATIONS{
    InputMode::TAVRIKEYBOARD, InputMode::TAVRI,         InputMode::ENGLISH, InputMode::DOREMI,
    InputMode::JIANPU,        InputMode::ENGLISHCHORDS, InputMode::DOREMIJP};

constexpr double DETECTION_THRESHOLD = 0.9;
// The share of the threshold above which a notation counts as reading the song (as
// most_likely takes it when no notation reaches the threshold).
constexpr double READABLE_SHARE = 0.75;

// Only ASCII letters of the note are upper-cased, so `letters` must be given in upper case.
[[nodiscard]] bool holds_any_of(std::string_view note, std::string_view letters) {
    for (const char c : note) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (letters.find(upper) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// What English notes tell apart from the grid and keyboard notations, which use the same letters.
struct EnglishClues {
    long d_to_g = 0;         // notes holding one of D, E, F, G
    long keyboard_only = 0;  // notes holding a letter that is a keyboard key but no note name
    // Starting beyond both ends of 0 to 9 lets the first digit set both bounds, and makes merging
    // clues without digits change nothing.
    int lowest_digit = 10;
    int highest_digit = -1;

    void add(std::string_view note) {
        d_to_g += holds_any_of(note, "DEFG") ? 1 : 0;
        keyboard_only += holds_any_of(note, "QWRTSZXV") ? 1 : 0;
        // Only the first digit of a note counts.
        if (const auto digit = note.find_first_of("0123456789"); digit != std::string_view::npos) {
            lowest_digit = std::min(lowest_digit, note[digit] - '0');
            highest_digit = std::max(highest_digit, note[digit] - '0');
        }
    }
    void add(const EnglishClues& other) {
        d_to_g += other.d_to_g;
        keyboard_only += other.keyboard_only;
        lowest_digit = std::min(lowest_digit, other.lowest_digit);
        highest_digit = std::max(highest_digit, other.highest_digit);
    }
    [[nodiscard]] int octave_span() const {
        // Digits 4 and 5 span 2 octaves, a single digit 1, and notes without digits 0.
        return highest_digit < 0 ? 0 : highest_digit - lowest_digit + 1;
    }
};

struct Candidate {
    InputMode mode;
    std::unique_ptr<notation::NoteParser> parser;
    long good = 0;
    long notes = 0;
};

// A histogram whose empty slots are not stored, so that one huge gap between two notes costs
// nothing. Slot j is labelled `labels[j]`.
struct Histogram {
    long long size = 0;
    // Label of slot 0. With `step` it turns a label back into a slot, (label - first_label) /
    // step, which holds only while labels are evenly spaced.
    double first_label = 0;
    double step = 1;
    std::map<long long, std::pair<double, double>> slots;  // slot → (label, count), counts above 0
};

// `position` is in label units, while `low` and `high` are slot numbers, both inclusive.
struct Barycentre {
    double position = 0;
    long long low = 0;
    long long high = 0;
};

// The barycentre around slot i0, recentred until it settles (at most ten passes).
[[nodiscard]] Barycentre barycentre(const Histogram& histogram, long long i0,
                                    long long half_width) {
    // The window shrinks until it fits the histogram: with 5 slots a half width of 3 (7 slots)
    // becomes 2, and with 2 slots it becomes 0.
    while (half_width > 0 && histogram.size < 2 * half_width + 1) {
        --half_width;
    }
    long long centre = i0;
    // Two below the centre, so that the loop condition holds for the first pass.
    long long previous = i0 - 2;
    Barycentre result;
    for (int pass = 0; centre - previous > 1 && pass < 10; ++pass) {
        result.low = std::max(0LL, centre - half_width);
        result.high = std::min(histogram.size - 1, centre + half_width);
        double weight = 0;
        double moment = 0;
        for (auto it = histogram.slots.lower_bound(result.low);
             it != histogram.slots.end() && it->first <= result.high; ++it) {
            weight += it->second.second;
            moment += it->second.second * it->second.first;
        }
        // The lower bound of 1 avoids dividing by zero when the window holds no stored slot.
        result.position = moment / std::max(1.0, weight);
        previous = centre;
        const double next =
            std::nearbyint((result.position - histogram.first_label) / histogram.step);
        // Casting a non-finite or too large double to an integer is undefined, so the last
        // position is kept and the search ends here.
        if (!std::isfinite(next) || std::abs(next) > 1e15) {
            break;
        }
        centre = static_cast<long long>(next);
    }
    return result;
}

// Takes the histogram by value because finding a peak consumes its slots. `highest` is measured
// before anything is removed, so the threshold stays relative to the tallest slot of the whole
// histogram: with counts 20, 3 and 1 far apart and a threshold of 0.1, the bar is 2, so the first
// two are peaks and the third ends the search.
[[nodiscard]] std::vector<double> peaks_of(Histogram histogram, double threshold, int max_peaks) {
    std::vector<double> peaks;
    double highest = 0;
    for (const auto& [slot, entry] : histogram.slots) {
        highest = std::max(highest, entry.second);
    }
    for (int found = 0; found < max_peaks && !histogram.slots.empty(); ++found) {
        long long i0 = 0;
        double count = 0;
        for (const auto& [slot, entry] : histogram.slots) {
            // The strict comparison gives equal counts to the lowest slot.
            if (entry.second > count) {
                count = entry.second;
                i0 = slot;
            }
        }
        if (count < highest * threshold || count == 0) {
            break;
        }
        const Barycentre peak = barycentre(histogram, i0, 3);
        peaks.push_back(peak.position);
        // Removing the whole window keeps the flanks of this peak from being reported as peaks of
        // their own.
        histogram.slots.erase(histogram.slots.lower_bound(peak.low),
                              histogram.slots.upper_bound(peak.high));
    }
    return peaks;
}

// The note names of a line for key finding: everything that cannot be part of a name (octaves,
// other words' letters, blanks) is dropped, then the names are cut apart.
[[nodiscard]] std::vector<std::string> key_finding_notes(const notation::NoteParser& parser,
                                                         std::string_view line) {
    const std::string names = parser.get_not_note_name_regex().replace_all(line, "");
    // Each name gets a blank in front, so names written together come apart at the blanks; the
    // empty piece before the first one is skipped below.
    const std::string spaced = parser.get_note_name_regex().replace_all(names, " \\0");
    std::vector<std::string> notes;
    std::size_t start = 0;
    while (start < spaced.size()) {
        const auto end = spaced.find(' ', start);
        const auto piece =
            std::string_view(spaced).substr(start, end == std::string::npos ? end : end - start);
        if (!piece.empty()) {
            notes.emplace_back(piece);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return notes;
}

}  // namespace

MusicTheory::MusicTheory(SongSplitter splitter, notation::NoteParserArgs args,
                         std::shared_ptr<const notation::NoteParser> note_parser,
                         ForeignSongReaders readers)
    : m_splitter(std::move(splitter)),
      m_args(std::move(args)),
      m_note_parser(std::move(note_parser)),
      m_readers(std::move(readers)) {}

std::vector<InputMode> MusicTheory::detect_input_mode(std::string_view text) const {
    return detect_input_mode(SongInput(split_song_text(text)));
}

std::vector<InputMode> MusicTheory::detect_input_mode(const SongInput& input) const {
    return guess_input_mode(input).likely;
}

// The forms are tried from the most distinctive to the least, and a foreign form ends the search
// with nothing in `also_readable`. Only text that no reader claims is scored against the
// notations.
NotationGuess MusicTheory::guess_input_mode(const SongInput& input) const {
    if (input.starts_like_midi(false)) {
        return {{InputMode::MIDI}, {}};
    }
    // Other bytes are read as text: their lines may still be notes.
    const std::vector<std::string>& lines = input.lines();
    // Calling an empty std::function throws, hence the test before each reader is used.
    if (m_readers.is_json && m_readers.is_json(lines)) {
        return {{InputMode::TAVRIJSON}, {}};
    }
    if (m_readers.is_html && m_readers.is_html(lines)) {
        return {{InputMode::TAVRIHTML}, {}};
    }
    const std::vector<double> scores = score_text_notations(lines);
    const std::vector<InputMode> modes(TEXT_NOTATIONS.begin(), TEXT_NOTATIONS.end());
    NotationGuess guess{
        most_likely(scores, modes, DETECTION_THRESHOLD).value_or(std::vector<InputMode>{}), {}};
    std::vector<std::size_t> order(scores.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, std::ranges::greater{},
                             [&](std::size_t i) { return scores[i]; });
    for (const std::size_t i : order) {
        // The cut is 0.675. If English alone scores 1.0 and two others 0.95 and 0.7, English is
        // likely and the others are also readable. When the best is below 0.9, most_likely applies
        // this same cut, so nothing is left to add here.
        if (scores[i] > READABLE_SHARE * DETECTION_THRESHOLD &&
            std::ranges::find(guess.likely, modes[i]) == guess.likely.end()) {
            guess.also_readable.push_back(modes[i]);
        }
    }
    return guess;
}

// Works in two steps: chords are counted for every candidate, then the shares are computed and
// corrected for notations that share letters. Scores come out in the order of TEXT_NOTATIONS,
// which guess_input_mode relies on.
std::vector<double> MusicTheory::score_text_notations(const std::vector<std::string>& lines) const {
    std::vector<Candidate> candidates;
    for (const InputMode mode : TEXT_NOTATIONS) {
        candidates.push_back(Candidate{mode, notation::make_note_parser(mode, m_args)});
    }

    const std::string& pause = m_splitter.pause;
    // What one chord adds to the counts of each candidate, and to the clues.
    struct ChordScore {
        std::vector<std::pair<long, long>> notes_and_good;  // per candidate
        EnglishClues clues;
    };
    const auto score_chord = [&](const std::string& chord) {
        ChordScore score;
        const std::string bare_chord = m_splitter.split_repeat(chord).chord;
        for (const Candidate& candidate : candidates) {
            auto& [notes, good] = score.notes_and_good.emplace_back(0, 0);
            if (candidate.parser->get_has_chords()) {
                // Chord names are read whole, repeat mark included.
                notes += chord == pause ? 0 : 1;
                good += candidate.parser->is_chord_name(chord) ? 1 : 0;
                continue;
            }
            const auto& single = candidate.parser->get_single_note_name_regex();
            // Each parser cuts the chord its own way, so candidates may count different numbers of
            // notes and each score needs its own total.
            for (const std::string& note : m_splitter.split_chord(bare_chord, *candidate.parser)) {
                // Clues come from the English cut alone; otherwise the same note would be counted
                // once per candidate.
                if (candidate.mode == InputMode::ENGLISH) {
                    score.clues.add(note);
                }
                if (note == pause) {
                    continue;
                }
                ++notes;
                good += single.match(note) ? 1 : 0;
            }
        }
        return score;
    };
    // Each distinct chord is scored once: a song writes few.
    support::StringMap<ChordScore> chord_scores;
    EnglishClues clues;
    for (const std::string& line : lines) {
        const std::string clean = m_splitter.sanitize_line(line);
        if (clean.empty() || m_splitter.is_lyric_line(clean)) {
            continue;
        }
        for (const std::string& icon : m_splitter.split_line(clean)) {
            for (const std::string& chord : m_splitter.split_icon(icon)) {
                auto found = chord_scores.find(chord);
                if (found == chord_scores.end()) {
                    found = chord_scores.emplace(chord, score_chord(chord)).first;
                }
                const ChordScore& score = found->second;
                // The cached score is added at every occurrence, so a repeated chord keeps its
                // full weight.
                for (std::size_t i = 0; i < candidates.size(); ++i) {
                    candidates[i].notes += score.notes_and_good[i].first;
                    candidates[i].good += score.notes_and_good[i].second;
                }
                clues.add(score.clues);
            }
        }
    }

    std::vector<double> scores;
    double english_notes = 1;
    double keyboard_notes = 1;
    for (Candidate& candidate : candidates) {
        if (candidate.mode == InputMode::ENGLISH) {
            english_notes = static_cast<double>(std::max(candidate.notes, 1L));
        } else if (candidate.mode == InputMode::TAVRIKEYBOARD) {
            keyboard_notes = static_cast<double>(std::max(candidate.notes, 1L));
        }
    }
    const double d_to_g_ratio = static_cast<double>(clues.d_to_g) / english_notes;
    const double keyboard_ratio = static_cast<double>(clues.keyboard_only) / keyboard_notes;
    const int span = clues.octave_span();
    for (const Candidate& candidate : candidates) {
        double score = static_cast<double>(candidate.good) /
                       static_cast<double>(std::max(candidate.notes, 1L));
        // The grid notation uses only A, B and C with digits up to 5, so it reads as English too.
        if (candidate.mode == InputMode::ENGLISH && candidate.notes > 10 &&
            (d_to_g_ratio == 0 || (d_to_g_ratio < 0.01 && span > 2))) {
            // Halving takes even a perfect score to 0.5, below the 0.675 cut. With 200 notes of
            // which one holds D to G (0.005), it happens only if the digits span at least 3
            // octaves; ten notes or fewer are too little evidence.
            score /= 2;
        }
        // Note letters C to B are keyboard keys too, so English reads as keyboard notes.
        if (candidate.mode == InputMode::TAVRIKEYBOARD && candidate.notes > 5 &&
            (keyboard_ratio == 0 || (keyboard_ratio < 0.01 && span <= 1))) {
            // Here a few keyboard-only letters under 1% are outweighed only when the digits span
            // at most one octave.
            score /= 2;
        }
        scores.push_back(score);
    }
    return scores;
}

std::optional<std::vector<std::string>> MusicTheory::find_key(std::string_view text) const {
    return find_key(SongInput(split_song_text(text)));
}

std::optional<std::vector<std::string>> MusicTheory::find_key(const SongInput& input) const {
    const std::vector<std::string>* song_lines = &input.lines();
    // Declared outside the branch because `song_lines` may point to it until the end of the
    // method.
    std::vector<std::string> midi_lines;
    if (input.starts_like_midi(true)) {
        const std::string bytes = input.content();
        if (m_readers.midi_key_signature) {
            if (auto key = m_readers.midi_key_signature(bytes)) {
                return std::vector<std::string>{std::move(*key)};
            }
        }
        if (m_readers.midi_notes) {
            midi_lines = m_readers.midi_notes(bytes);
        }
        if (midi_lines.empty()) {
            return std::nullopt;
        }
        song_lines = &midi_lines;
    }

    // Checked after the MIDI branch, so a key signature is returned even when no notation is
    // chosen.
    if (!m_note_parser) {
        throw SongParserError("Cannot make a note parser: no input_mode is set");
    }
    const auto& parser = m_note_parser;
    const auto& scale = parser->get_chromatic_scale();
    if (scale.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> keys;
    std::vector<int> key_positions;
    for (int position = 0; position < notation::NoteParser::CHROMATIC_SCALE_COUNT; ++position) {
        // Positions without a name are skipped in both lists, which keeps `keys`, `key_positions`
        // and the scores aligned.
        if (const auto name = scale.preferred_name(position)) {
            keys.emplace_back(*name);
            key_positions.push_back(position);
        }
    }

    // Each distinct note is read once, and counted as often as it is written; only its
    // placement depends on the key.
    struct ReadNote {
        std::optional<notation::Pitch> pitch;  // absent: not in the chromatic scale
        bool badly_formatted = false;
        long times = 0;
    };
    support::StringMap<ReadNote> read_notes;
    std::size_t note_count = 0;
    for (const std::string& line : *song_lines) {
        if (line.empty() || m_splitter.is_lyric_line(line)) {
            continue;
        }
        for (std::string& note : key_finding_notes(*parser, line)) {
            auto found = read_notes.find(note);
            if (found == read_notes.end()) {
                auto pitch = parser->read_pitch(note);
                ReadNote read{.pitch = pitch ? std::optional(std::move(*pitch)) : std::nullopt,
                              .badly_formatted = !pitch && pitch.error().is_format()};
                found = read_notes.emplace(std::move(note), std::move(read)).first;
            }
            // Badly formatted notes leave both counts untouched, so they favour no key.
            // Well-formed notes outside the scale do count, and are wrong in every key.
            if (!found->second.badly_formatted) {
                ++found->second.times;
                ++note_count;
            }
        }
    }

    // Without any counted note each key scores 1.0, so all named keys are returned.
    const double count = static_cast<double>(std::max<std::size_t>(note_count, 1));
    std::vector<double> scores;
    for (const int key_position : key_positions) {
        long wrong = 0;
        for (const auto& [note, read] : read_notes) {
            if (!read.pitch ||
                !parser->can_place_pitch(*read.pitch, key_position, 0, notation::KeyFinding::ON)) {
                wrong += read.times;
            }
        }
        scores.push_back(1.0 - static_cast<double>(wrong) / count);
    }
    return most_likely(scores, keys, 0.9);
}

std::vector<double> MusicTheory::analyze_tempo(const std::vector<double>& times,
                                               double /*chord_delay*/) {
    if (times.size() <= 1) {
        return {};
    }
    constexpr double LARGEST_GAP = 1e15;
    Histogram histogram;
    double largest = 0;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        // The lower bound keeps slots from going negative (-1 falls in slot 0), and the upper one
        // keeps the integer casts valid.
        if (std::isfinite(gap) && gap >= -1 && gap <= LARGEST_GAP) {
            gaps.push_back(gap);
            largest = std::max(largest, gap);
        }
    }
    histogram.size = std::max(2LL, 2 + static_cast<long long>(std::trunc(largest)));
    for (const double gap : gaps) {
        // Gaps of 100, 100.4 and 250 fill slots 101, 101 and 251, the last slot of a histogram of
        // size 252.
        const long long slot = 1 + static_cast<long long>(std::trunc(gap));
        auto& entry = histogram.slots[slot];
        entry.first = static_cast<double>(slot);
        entry.second += 1;
    }
    std::vector<double> peaks;
    for (const double peak : peaks_of(std::move(histogram), 0.1, 3)) {
        // Gaps of 0 and 1 are labelled 1 and 2, so peaks made of near-simultaneous notes are
        // dropped.
        if (peak > 2) {
            peaks.push_back(peak);
        }
    }
    return peaks;
}

// Labels 0, 10, 20, 30, 40 with counts 0, 1, 3, 1, 0 give one peak: 100 / 5 = 20. Entries beyond
// the shorter vector are ignored.
std::vector<double> MusicTheory::find_peaks(const std::vector<double>& x,
                                            const std::vector<double>& y, double threshold,
                                            int max_peaks) {
    const std::size_t size = std::min(x.size(), y.size());
    if (size == 0) {
        return {};
    }
    Histogram histogram;
    histogram.size = static_cast<long long>(size);
    histogram.first_label = x[0];
    // Taken from the first two labels only; the fallback of 1 avoids a division by zero in
    // barycentre.
    histogram.step = (size >= 2 && x[1] != x[0]) ? x[1] - x[0] : 1;
    for (std::size_t j = 0; j < size; ++j) {
        if (y[j] > 0) {
            histogram.slots.emplace(static_cast<long long>(j), std::pair{x[j], y[j]});
        }
    }
    return peaks_of(std::move(histogram), threshold, max_peaks);
}

}  // namespace tavri::parsers
