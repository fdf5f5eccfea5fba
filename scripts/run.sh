#!/usr/bin/env bash
# Installs what is missing, builds, and runs tavrimusic with the given options.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >&2
exec "$root/build/tavrimusic" "$@"
