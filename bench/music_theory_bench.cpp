// Notation detection and key finding on an English song of 10 000 notes.
// Reported per unit of work: `find_key` per note and candidate key (12 keys), and
// `detect_input_mode` per chord and candidate notation (7 notations).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "model/modes.h"
#include "parsers/music_theory.h"
#include "parsers/song_parser.h"

namespace {

constexpr int NOTES = 10000;
constexpr int NOTES_PER_LINE = 16;
// Both counts only scale the reported figures and do not limit what the library tries, so they
// have to match the number of keys and notations it really tests.
constexpr int KEYS = 12;
constexpr int NOTATIONS = 7;

// A melody in G major over three octaves, one note per icon, 16 icons a line.
std::vector<std::string> english_song() {
    static const char* const NAMES[] = {"G", "A", "B", "C", "D", "E", "F#"};
    // A fixed seed gives both benchmarks the same song, so timings from repeated runs can be
    // compared.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> name(0, 6);
    std::uniform_int_distribution<int> octave(2, 4);
    std::vector<std::string> lines;
    std::string line;
    for (int i = 0; i < NOTES; ++i) {
        line += NAMES[name(random)] + std::to_string(octave(random));
        // 10 000 notes fill exactly 625 lines of 16. The flush after the loop matters only if the
        // counts stop dividing evenly, when it keeps the last short line.
        if ((i + 1) % NOTES_PER_LINE == 0) {
            lines.push_back(line);
            line.clear();
        } else {
            line += ' ';
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

void BM_FindKeyPerNoteAndKey(benchmark::State& state) {
    // The song and the theory object are built before the timed loop, so only the key search is
    // measured.
    const tavri::parsers::SongInput song(english_song());
    tavri::parsers::SongParser parser(tavri::model::InputMode::ENGLISH, "en_US");
    const tavri::parsers::MusicTheory theory = parser.music_theory();
    for (auto _ : state) {
        auto keys = theory.find_key(song);
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * NOTES * KEYS);
    // The rate flag divides the count by the elapsed time and the invert flag flips that into
    // seconds per unit. An iteration of 12 ms over 120 000 units gives 1e-7 s, which is 100 ns.
    state.counters["ns_per_note_and_key"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * NOTES * KEYS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindKeyPerNoteAndKey)->Unit(benchmark::kMillisecond);

void BM_DetectInputModePerChordAndNotation(benchmark::State& state) {
    const tavri::parsers::SongInput song(english_song());
    const tavri::parsers::MusicTheory theory = tavri::parsers::notation_detection("en_US");
    for (auto _ : state) {
        auto modes = theory.detect_input_mode(song);
        benchmark::DoNotOptimize(modes);
    }
    // One note per icon makes the note count the chord count too: 70 000 units per iteration.
    state.SetItemsProcessed(state.iterations() * NOTES * NOTATIONS);
    state.counters["ns_per_chord_and_notation"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * NOTES * NOTATIONS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DetectInputModePerChordAndNotation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
