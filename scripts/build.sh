#!/usr/bin/env bash
# Configures (once) and builds incrementally into the given folder. Extra cmake options are
# applied to an existing folder too, so an option turned on later takes effect. With
# `--target NAME` only that target (and what it needs) is built.
# Usage: scripts/build.sh BUILD_DIR [extra cmake options...] [--target NAME]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$1"
shift
options=()
targets=()
while [ "$#" -gt 0 ]; do
  if [ "$1" = --target ]; then
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
elif [ "${#options[@]}" -gt 0 ]; then
  cmake -S "$root" -B "$build_dir" "${options[@]}" >/dev/null
fi
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
