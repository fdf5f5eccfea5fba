// Song parsing cost. Whole songs in the grid notation, ten icons per line: the time per line
// should stay flat from 1 000 to 10 000 lines (reported as O(N) in lines). Single hostile lines
// of 100 kB and 1 MB (an unclosed bracket before a long run of word characters, in a note line
// and in a lyric line): cleaning and parsing stay linear in the length of the line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/song.h"
#include "parsers/song_parser.h"

namespace {

using tavri::model::InputMode;
using tavri::parsers::SongParser;

// Ten icons: single notes, chords, quick runs, a pause and a repeat.
constexpr const char* ICON_LINE = "A1 B2C3 A3-B3-C3 . C5*2 [A2 B4] b1 A4-. C1B1A1 B5";

std::vector<std::string> grid_song(std::size_t num_lines) {
    std::vector<std::string> lines;
    lines.reserve(num_lines + 2);
    lines.emplace_back("#$Title: Benchmark");
    for (std::size_t i = 0; i < num_lines; ++i) {
        lines.emplace_back(ICON_LINE);
    }
    return lines;
}

SongParser grid_parser() {
    SongParser parser(InputMode::TAVRI, "en_US");
    return parser;
}

void BM_ParseGridSong(benchmark::State& state) {
    const auto num_lines = static_cast<std::size_t>(state.range(0));
    const tavri::parsers::SongInput lines(grid_song(num_lines));
    SongParser parser = grid_parser();
    for (auto _ : state) {
        auto song = parser.parse_song(lines, "C");
        benchmark::DoNotOptimize(song.get_num_instruments());
    }
    state.SetComplexityN(state.range(0));
    // Seconds per line of ten icons.
    state.counters["time_per_line"] = benchmark::Counter(
        static_cast<double>(num_lines),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseGridSong)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// "[" then word characters to the end of the line: no closing bracket ever comes.
std::string unclosed_note_line(std::size_t bytes) {
    std::string line = "[";
    while (line.size() < bytes) {
        line += "A1";
    }
    return line;
}

// A lyric in a script without blanks after an unclosed bracket.
std::string unclosed_lyric_line(std::size_t bytes) {
    std::string line = "#(";
    while (line.size() < bytes) {
        line += "歌";
    }
    return line;
}

// Brackets, script tags and blanks that never close, repeated.
std::string hostile_mix_line(std::size_t bytes) {
    std::string line;
    while (line.size() < bytes) {
        line += "[ab <  /script (cd  \t";
    }
    return line;
}

template <std::string (*MakeLine)(std::size_t)>
void BM_ParseLongLine(benchmark::State& state) {
    const std::string line = MakeLine(static_cast<std::size_t>(state.range(0)));
    SongParser parser = grid_parser();
    for (auto _ : state) {
        auto elements = parser.parse_line(line);
        benchmark::DoNotOptimize(elements.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK_TEMPLATE(BM_ParseLongLine, unclosed_note_line)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_ParseLongLine, unclosed_lyric_line)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_ParseLongLine, hostile_mix_line)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SanitizeUnclosedBracket(benchmark::State& state) {
    const std::string line = unclosed_note_line(static_cast<std::size_t>(state.range(0)));
    const SongParser parser = grid_parser();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.sanitize_line(line));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SanitizeUnclosedBracket)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
