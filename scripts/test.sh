#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first a normal build,
# then a build with AddressSanitizer and UndefinedBehaviorSanitizer. Both treat compiler
# warnings as errors. Last, the program alone built with ThreadSanitizer converts songs on
# several threads: any data race fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh" --tests

"$root/scripts/build.sh" "$root/build" -DTAVRI_WERROR=ON
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

"$root/scripts/build.sh" "$root/build-asan" -DTAVRI_SANITIZE=ON -DTAVRI_BENCH=OFF -DTAVRI_WERROR=ON
# tests/sanitizer/lsan.supp: caches that a system library keeps until the process ends.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" \
  ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$jobs"

"$root/scripts/build.sh" "$root/build-tsan" -DTAVRI_SANITIZE_THREAD=ON -DTAVRI_BENCH=OFF \
  -DTAVRI_WERROR=ON --target tavrimusic
# tests/sanitizer/tsan.supp: what the checker cannot see inside the system libraries.
TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/sanitizer/tsan.supp" \
  bash "$root/tests/e2e/one_shot_threads.sh" "$root/build-tsan/tavrimusic"
