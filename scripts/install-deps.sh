#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running tavrimusic need; with --tests, also
# those of the tests and benchmarks (scripts/test.sh asks for them). Idempotent: does nothing
# when everything is already there. Its status lines go to standard error.
# Usage: scripts/install-deps.sh [--tests]
set -euo pipefail

# Building and running the program.
PACKAGES=(
  build-essential cmake pkg-config ccache git python3
  libfmt-dev libcli11-dev libyaml-dev libedit-dev libpcre2-dev libutf8proc-dev
  nlohmann-json3-dev libmd-dev libxml2-dev
  libcairo2-dev libpixman-1-dev libfreetype-dev libharfbuzz-dev libpng-dev
  libcurl4-openssl-dev ca-certificates
  # the font of the PNG and PDF sheets, cut out of its collection at build time
  fonts-noto-cjk python3-fonttools
  # draws the theme pictures at build time
  librsvg2-bin
  # the web page (tavrimusic serve): its HTTP server, ZIP downloads and the QR code of its address
  libcpp-httplib-dev libzip-dev libqrencode-dev
)

# The tests and benchmarks only.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  midicsv
  # human-made MIDI files for the import end-to-end test
  openttd-openmsx
  # the headless browser that opens the HTML and SVG sheets
  chromium chromium-driver python3-selenium
  # page count, size and pictures of the PDF booklets
  poppler-utils
  # the manual page installed and found
  man-db
  # benchmark peer only, never needed to run the program
  abcm2ps
  # the load check of the web page's server
  wrk
)

wanted=("${PACKAGES[@]}")
case "${1:-}" in
  --tests) wanted+=("${TEST_PACKAGES[@]}") ;;
  "") ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}" >&2
# apt-get's own lines are status lines too: standard output stays the program's.
$SUDO apt-get update -qq >&2
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >&2
