#!/usr/bin/env bash
# One-shot conversions of 100 example songs in every format the build offers: median wall
# time in ms per song with one worker and with every core, and the ratio between them.
# Usage: bench/one_shot_bench.sh [path/to/tavrimusic] [repetitions]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/tavrimusic}")"
repetitions="${2:-5}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavri_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/songs"

examples=("$root"/examples/songs/*.txt)
for ((i = 0; i < 100; i++)); do
  cp "${examples[i % ${#examples[@]}]}" "$work/songs/song_$i.txt"
done

# Median wall time in ms of a conversion of every song with $1 workers.
median_ms() {
  local times=()
  for ((r = 0; r < repetitions; r++)); do
    rm -rf "$work/out"
    local start end
    start=${EPOCHREALTIME/[.,]/}
    "$program" -j "$1" --to all --out "$work/out" "$work"/songs/*.txt >/dev/null 2>&1 </dev/null ||
      { echo "conversion failed" >&2; exit 1; }
    end=${EPOCHREALTIME/[.,]/}
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1000 }'
}

cores="$(nproc)"
one="$(median_ms 1)"
all="$(median_ms "$cores")"
awk -v one="$one" -v all="$all" -v cores="$cores" 'BEGIN {
  printf "one-shot, 100 songs, every format: -j 1 %.2f ms/song, -j %d %.2f ms/song, speed-up %.2f\n",
         one / 100, cores, all / 100, one / all
}'
