#!/usr/bin/env bash
# Fuzzes the input parsers with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# Usage: scripts/fuzz.sh [TARGET] [SECONDS]
#   TARGET   song_text, midi, json_song, yaml or music_theory (a file fuzz/TARGET_fuzz.cpp);
#            all targets one after the other when absent or "all".
#   SECONDS  fuzzing time per target, 60 by default.
# Builds into build-fuzz (g++ by default: clang 14 cannot build the project's C++23 against
# libstdc++ 12; CXX=clang++ picks a newer clang). Each target starts from a copy of its seed
# corpus fuzz/corpus/TARGET/ kept in build-fuzz/corpus/TARGET/; crashing inputs are written to
# build-fuzz/crashes/TARGET/. Replay one with build-fuzz/TARGET_fuzz FILE.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$root/build-fuzz"
target="${1:-all}"
seconds="${2:-60}"

if [ "$target" = all ]; then
  targets=()
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
else
  if [ ! -f "$root/fuzz/${target}_fuzz.cpp" ]; then
    echo "no fuzz target '$target' (fuzz/${target}_fuzz.cpp)" >&2
    exit 2
  fi
  targets=("$target")
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRI_FUZZ=ON -DTAVRI_BENCH=OFF >/dev/null
fi
for name in "${targets[@]}"; do
  nice cmake --build "$build_dir" --parallel "$(nproc)" --target "${name}_fuzz"
done

status=0
for name in "${targets[@]}"; do
  corpus="$build_dir/corpus/$name"
  crashes="$build_dir/crashes/$name"
  mkdir -p "$corpus" "$crashes"
  cp -n "$root/fuzz/corpus/$name"/* "$corpus/" 2>/dev/null || true
  echo "== fuzzing $name for ${seconds}s" >&2
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    nice "$build_dir/${name}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" || status=1
done
exit "$status"
