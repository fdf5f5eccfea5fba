#!/usr/bin/env bash
# SVG sheets against a peer: the program renders a 300-line harp song (3,000 icons in chords and
# quick runs, lines long enough to wrap, enough of them to fill pages) to SVG pages in batch
# mode; in the same run Debian's abcm2ps renders a 300-bar tune to one SVG file per page
# (abcm2ps -v). Prints the median wall time of each, their ratio (ours ÷ abcm2ps) and each
# one's peak memory.
# Usage: bench/svg_bench.sh [path/to/tavrimusic] [repetitions]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/tavrimusic}")"
repetitions="${2:-9}"
command -v abcm2ps >/dev/null || { echo "abcm2ps is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/tavri_svg_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/out" "$work/abc_out"
# The song (300 lines of 10 icons, every third of 12 so that it wraps on 16/9 pages), its
# answer file and the 300-bar tune (eighth notes with a chord in each bar, four bars a line).
python3 "$root/bench/make_inputs.py" "$root" "$work/inputs"

# Median wall time (ms) and largest peak resident memory (KiB) of a command run $repetitions
# times; each run writes into an emptied output folder.
measure() {
  local out_dir="$1"
  shift
  python3 - "$repetitions" "$out_dir" "$@" <<'PY'
import os, shutil, subprocess, sys, time
repetitions, out_dir, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
times, peak = [], 0
for _ in range(repetitions):
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    start = time.perf_counter()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    times.append((time.perf_counter() - start) * 1000)
    if status != 0:
        sys.exit(f"command failed: {' '.join(command)}")
    peak = max(peak, usage.ru_maxrss)
times.sort()
print(f"{times[len(times) // 2]:.3f} {peak}")
PY
}

read -r ours_ms ours_kib < <(measure "$work/out" "$program" -b --batch_dir "$work/inputs/batch_svg" \
  --in_dir "$work/inputs/songs" --out_dir "$work/out")
pages=$(ls "$work/out" | grep -c '\.svg$' || true)
[ "$pages" -ge 2 ] || { echo "expected several SVG pages, got $pages" >&2; exit 1; }
read -r peer_ms peer_kib < <(measure "$work/abc_out" abcm2ps -v -O "$work/abc_out/bench" \
  "$work/inputs/tune_300.abc")

echo "tavrimusic, 300-line harp song to SVG ($pages pages): ${ours_ms} ms, peak ${ours_kib} KiB"
echo "abcm2ps -v, 300-bar tune to SVG pages: ${peer_ms} ms, peak ${peer_kib} KiB"
echo "ratio (tavrimusic / abcm2ps): $(awk -v a="$ours_ms" -v b="$peer_ms" 'BEGIN { printf "%.2f", a / b }') (median of $repetitions runs; aim: at most 0.50)"
