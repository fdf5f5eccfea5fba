#!/usr/bin/env bash
# Checks that two builds of the program write the same files: the example songs (as one batch,
# and again as one batch per song) and generated English songs of 1,000 and 10,000 notes are
# rendered by both to the text transcriptions, JSON, MIDI, SVG, PNG and PDF, and the two output
# folders are compared byte for byte, the creation date inside each PDF aside. Prints the
# differing files and exits 1 when there are any.
# Usage: bench/same_outputs.sh OLD_PROGRAM NEW_PROGRAM
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavri_same.XXXXXX")"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_inputs.py" "$root" "$work/inputs"
modes="tavriascii englishascii jianpuascii doremiascii tavrijson midi svg png pdf"
mkdir -p "$work/examples" "$work/generated"
for file in "$root"/examples/batch/*.yaml; do
  sed -e "s/^render_modes: .*/render_modes: $modes/" "$file" >"$work/examples/$(basename "$file")"
done
for notes in 1000 10000; do
  sed -e "s/^render_modes: .*/render_modes: $modes/" "$work/inputs/batch_$notes/song.yaml" \
    >"$work/generated/english_$notes.yaml"
done

# Both programs run from the same place and write into the same paths, so that paths printed
# in the logs compare equal: each is copied into app/ beside a link to its data folder.
render() {  # program label
  local out="$work/out"
  rm -rf "$work/home" "$work/single" "$work/app"
  mkdir -p "$out/all" "$out/one" "$out/generated" "$work/home" "$work/app"
  cp "$1" "$work/app/tavrimusic"
  [ ! -d "$(dirname "$1")/share" ] || ln -s "$(dirname "$1")/share" "$work/app/share"
  set -- "$work/app/tavrimusic" "$2"
  HOME="$work/home" "$1" -b --batch_dir "$work/examples" --in_dir "$root/examples/songs" \
    --out_dir "$out/all" >"$out/all.log" 2>&1 </dev/null || true
  for file in "$work"/examples/*.yaml; do
    local name
    name="$(basename "$file" .yaml)"
    mkdir -p "$work/single/$name" "$out/one/$name"
    cp "$file" "$work/single/$name/"
    HOME="$work/home" "$1" -b --batch_dir "$work/single/$name" \
      --in_dir "$root/examples/songs" --out_dir "$out/one/$name" >"$out/one/$name.log" 2>&1 \
      </dev/null || true
  done
  HOME="$work/home" "$1" -b --batch_dir "$work/generated" --in_dir "$work/inputs/songs" \
    --out_dir "$out/generated" >"$out/generated.log" 2>&1 </dev/null || true
  # A PDF carries the moment it was made.
  find "$out" -name '*.pdf' -exec perl -pi -e 's/\/CreationDate \(D:[^)]*\)/\/CreationDate ()/g' {} +
  mv "$out" "$work/out_$2"
}
render "$old" old
render "$new" new
count=$(find "$work/out_old" -type f | wc -l)
if diff -r "$work/out_old" "$work/out_new" >"$work/diff.txt"; then
  echo "same outputs: $count files (logs included)"
else
  head -50 "$work/diff.txt"
  echo "the outputs differ" >&2
  exit 1
fi
