// Coverage feedback for libFuzzer from code built by g++, which instruments with
// -fsanitize-coverage=trace-pc (a call at every edge) rather than clang's counters. Each call
// bumps a counter chosen by its return address; the counters are handed to libFuzzer as one
// module of inline 8-bit counters. Integer comparisons (trace-cmp) go to libFuzzer's own
// hooks; g++ also reports floating-point ones, which libFuzzer has no use for.
// This file itself must be built without coverage instrumentation.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end);

namespace {

constexpr std::size_t COUNTER_COUNT = std::size_t{1} << 16;
alignas(64) std::uint8_t g_counters[COUNTER_COUNT];

__attribute__((constructor)) void register_counters() {
    __sanitizer_cov_8bit_counters_init(g_counters, g_counters + COUNTER_COUNT);
}

}  // namespace

extern "C" __attribute__((no_sanitize_address, no_sanitize_undefined)) void
__sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    ++g_counters[(pc ^ (pc >> 16)) & (COUNTER_COUNT - 1)];
}

extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
