// Edit distance over names of growing length: the time per call should grow with the
// product of the lengths (reported as O(N^2) for two names of length N) and the memory
// stays one row of the shorter name.
#include <benchmark/benchmark.h>

#include <string>

#include "support/file_utils.h"

namespace {

std::string name_of_length(std::size_t length, char first) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        name += static_cast<char>(first + static_cast<char>(i % 23));
    }
    return name;
}

void BM_EditDistance(benchmark::State& state) {
    const auto length = static_cast<std::size_t>(state.range(0));
    const std::string s = name_of_length(length, 'a');
    const std::string t = name_of_length(length, 'b');
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavri::support::edit_distance(s, t));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EditDistance)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oNSquared);

// A song text mistaken for a long file name against a short one: linear in the long side.
void BM_EditDistanceLongAgainstShort(benchmark::State& state) {
    const std::string s = name_of_length(static_cast<std::size_t>(state.range(0)), 'a');
    const std::string t = name_of_length(12, 'c');
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavri::support::edit_distance(s, t));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EditDistanceLongAgainstShort)
    ->RangeMultiplier(8)
    ->Range(64, 262144)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
