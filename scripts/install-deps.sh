#!/usr/bin/env bash
# Installs every Debian package that building, testing and running tavrimusic needs.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git
  clang libclang-rt-dev
  libfmt-dev libcli11-dev libyaml-dev libedit-dev libpcre2-dev libutf8proc-dev
  nlohmann-json3-dev libmd-dev libxml2-dev
  libcairo2-dev libpixman-1-dev libfreetype-dev libharfbuzz-dev libpng-dev
  libcurl4-openssl-dev ca-certificates
  fonts-noto-cjk librsvg2-bin
  python3-fonttools
  libgtest-dev libgmock-dev libbenchmark-dev
  midicsv python3
  # tests only: human-made MIDI files for the import end-to-end test
  openttd-openmsx
  # tests only: the headless browser that opens the HTML and SVG sheets
  chromium chromium-driver python3-selenium
  # tests only: page count, size and pictures of the PDF booklets
  poppler-utils
  # benchmark peer only, never needed to run the program
  abcm2ps
)

missing=()
for pkg in "${PACKAGES[@]}"; do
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
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
