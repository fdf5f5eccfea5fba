#!/usr/bin/env bash
# The table of speed, start-up and memory figures, each row measured side by side in one run:
# builds the program and the benchmarks, generates the songs, batches and the abcm2ps tune
# (bench/make_inputs.py, into a temporary folder), then times and compares the runs
# (bench/measure_table.py). abcm2ps (the peer) and GNU time (peak memory) are installed when
# missing; neither is needed to run the program.
# Usage: bench/run.sh [path/to/tavrimusic] [runs]
#   Without a program path, build/ is built and its program measured.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${2:-5}"
if [ -n "${1:-}" ]; then
  program="$(realpath "$1")"
else
  [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake -S "$root" -B "$root/build" -DTAVRI_BENCH=ON >/dev/null
  nice -n 10 cmake --build "$root/build" --parallel "$(nproc)" >/dev/null
  program="$root/build/tavrimusic"
fi
# abcm2ps is the peer; GNU time reads peak memory.
if ! command -v abcm2ps >/dev/null || [ ! -x /usr/bin/time ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends abcm2ps time
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/tavri_bench_table.XXXXXX")"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_inputs.py" "$root" "$work"
python3 "$root/bench/measure_table.py" "$program" "$work" "$runs"
