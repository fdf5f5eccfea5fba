#!/usr/bin/env bash
# End-to-end timings of the built program:
#  - a batch run of 100 example songs, each rendered in the four text notations (ms per song);
#  - the start-up cost (a batch run over an empty folder) next to that of /bin/true.
# Usage: bench/e2e_bench.sh [path/to/tavrimusic] [repetitions]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/tavrimusic}")"
repetitions="${2:-5}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavri_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/batch" "$work/empty" "$work/out"

# 100 answer files cycling over the example songs, text outputs only.
songs=("$root"/examples/batch/*.yaml)
for ((i = 0; i < 100; i++)); do
  source_file="${songs[i % ${#songs[@]}]}"
  sed -e 's/^render_modes: .*/render_modes: tavriascii englishascii jianpuascii doremiascii/' \
      -e "s/^song_title: \(.*\)/song_title: \1 $i/" "$source_file" >"$work/batch/song_$i.yaml"
  # Songs that keep the title of their text get a number through their artist instead.
  grep -q '^song_title:' "$work/batch/song_$i.yaml" || sed -i "s/^keep_meta: .*/keep_meta: \"no\"\nsong_title: Song $i\noriginal_artist: Bench\ntranscript_writer:/" "$work/batch/song_$i.yaml"
done

# Median wall time in ms of a command run $repetitions times.
median_ms() {
  local times=()
  for ((r = 0; r < repetitions; r++)); do
    local start end
    # Each run writes into an empty output folder: overwriting the files of the run before
    # measures the file system's truncation path rather than the program.
    rm -rf "$work/out" && mkdir "$work/out"
    start=${EPOCHREALTIME/[.,]/}  # microseconds, without starting a process
    "$@" >/dev/null 2>&1 </dev/null || { echo "command failed: $*" >&2; exit 1; }
    end=${EPOCHREALTIME/[.,]/}
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1000 }'
}

batch_ms=$(median_ms "$program" -b --batch_dir "$work/batch" --in_dir "$root/examples/songs" --out_dir "$work/out")
files=$(ls "$work/out" | wc -l)
[ "$files" -eq 400 ] || { echo "expected 400 output files, got $files" >&2; exit 1; }
startup_ms=$(median_ms "$program" -b --batch_dir "$work/empty")
true_ms=$(median_ms /bin/true)

echo "batch of 100 songs, four text outputs each: ${batch_ms} ms total, $(awk -v t="$batch_ms" 'BEGIN { printf "%.3f", t / 100 }') ms per song"
echo "start-up (empty batch): ${startup_ms} ms; /bin/true: ${true_ms} ms (median of $repetitions runs)"
