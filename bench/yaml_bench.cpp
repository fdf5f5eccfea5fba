// Documents whose aliases expand: one at the loader's text limit, one at its value limit, and
// an alias bomb that would expand to 1 GB. The bomb is refused after about 1 MB of counting,
// so it takes no longer than the documents at the limits.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <string>

#include "support/yaml.h"

namespace {
namespace yaml = tavri::support::yaml;

std::string aliases(std::string_view name, int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        list += fmt::format("{}*{}", i == 0 ? "" : ", ", name);
    }
    return list + "]";
}

// A text of `text_bytes` and a list of `copies` aliases to it.
std::string copies_of_text(std::size_t text_bytes, int copies) {
    return fmt::format("a: &a \"{}\"\nb: {}\n", std::string(text_bytes, 'x'), aliases("a", copies));
}

// A list of 999 numbers and `copies` aliases to it.
std::string copies_of_list(int copies) {
    std::string numbers = "[0";
    for (int i = 1; i < 999; ++i) {
        numbers += ", 0";
    }
    return fmt::format("a: &a {}]\nb: {}\n", numbers, aliases("a", copies));
}

std::string alias_bomb() {
    return fmt::format("a0: &a0 \"{}\"\na1: &a1 {}\na2: &a2 {}\n", std::string(100'000, 'x'),
                       aliases("a0", 100), aliases("a1", 100));
}

void BM_LoadAtTextLimit(benchmark::State& state) {
    const std::string text = copies_of_text(99'000, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(yaml::load_text(text, "bench.yaml"));
    }
}
BENCHMARK(BM_LoadAtTextLimit);

void BM_LoadAtValueLimit(benchmark::State& state) {
    const std::string text = copies_of_list(98);
    for (auto _ : state) {
        benchmark::DoNotOptimize(yaml::load_text(text, "bench.yaml"));
    }
}
BENCHMARK(BM_LoadAtValueLimit);

void BM_AliasBombRefused(benchmark::State& state) {
    const std::string text = alias_bomb();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(yaml::load_text(text, "bench.yaml"));
            state.SkipWithError("the alias bomb was loaded");
        } catch (const yaml::YamlError&) {
        }
    }
}
BENCHMARK(BM_AliasBombRefused);

}  // namespace

BENCHMARK_MAIN();
