#!/usr/bin/env bash
# Draws every theme picture (both themes, all three platforms) with its name into one PNG, for
# looking the drawings over: builds the staged resources first, then writes
# BUILD_DIR/contact-sheet.png (or the file given). Extra options go to scripts/contact_sheet.py:
# --only light/mobile draws one theme or platform, --zoom 2 draws the pictures twice as large.
# Usage: scripts/contact-sheet.sh [BUILD_DIR [OUTPUT.png [options...]]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$root/build}"
output="${2:-$build_dir/contact-sheet.png}"
shift $(( $# < 2 ? $# : 2 ))
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" --target tavri_data >/dev/null
python3 "$root/scripts/contact_sheet.py" "$build_dir/share/tavrimusic/resources" "$output" "$@"
echo "$output"
