# The README's set-up, as a new user follows it in a clean clone: the install step puts
# tavrimusic, its data and its manual page into a prefix, and the README's first conversion
# then runs with the program found on the PATH, its data found beside it. The clone's build
# folder is the built tree under test, so that nothing is built again.
source "$(dirname "$0")/lib/common.bash" "$1"

BUILD_DIR="$(dirname "$PROGRAM")"
[ -f "$BUILD_DIR/cmake_install.cmake" ] || fail "$BUILD_DIR is not a build folder"
git -C "$SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1 || {
  echo "skipped: $SOURCE_DIR is not a git checkout" >&2
  exit 0
}
CLONE="$WORK/clone"
git clone -q "$SOURCE_DIR" "$CLONE"
ln -s "$BUILD_DIR" "$CLONE/build"

# The README's commands of the set-up that follow the build: installing, then the first
# conversion. Run as written, "~" being the (fresh) home folder.
readme_commands="$(sed -n '/^## Set-up/,/^## /p' "$CLONE/README.md" |
  sed -n 's/^    \(cmake --install .*\|tavrimusic .*\)$/\1/p')"
grep -q '^cmake --install build --prefix' <<<"$readme_commands" || fail "README: no install step"
grep -q '^tavrimusic ' <<<"$readme_commands" || fail "README: no first conversion"

export PATH="$HOME/.local/bin:$PATH"
unset MANPATH TAVRIMUSIC_DATA_DIR
STATUS=0
OUTPUT="$(cd "$CLONE" && bash -euo pipefail -c "$readme_commands" 2>&1)" || STATUS=$?
expect_status 0
[ "$(command -v tavrimusic)" = "$HOME/.local/bin/tavrimusic" ] || fail "tavrimusic not on the PATH"
expect_no_output "resources are incomplete"
expect_no_output "was not found"
expect_no_output "error"
# The conversion wrote each example song's sheets where the README says, named on standard output
# relative to the project folder.
expect_output "sheets/"
[ "$(find "$CLONE/sheets" -name '*.html' | wc -l)" -eq "$(ls "$CLONE"/examples/songs/*.txt | wc -l)" ] ||
  fail "not every example song has its HTML sheet"
[ -n "$(find "$CLONE/sheets" -name '*.mid')" ] || fail "no MIDI file written"

# The installed copy reads its own data, not the build tree's: a PNG sheet needs the theme
# pictures and the font.
OUTPUT="$(cd "$WORK" && tavrimusic --to png --out pictures "$CLONE/examples/songs/english_first_light.txt" 2>&1)" ||
  fail "the installed program cannot draw a PNG sheet"
expect_no_output "resources are incomplete"
expect_no_output "was not found"
[ -n "$(find "$WORK/pictures" -name '*.png')" ] || fail "no PNG sheet written"
[ -d "$HOME/.local/share/tavrimusic/langs" ] || fail "the language files are not installed"

# man finds the page from the PATH alone.
if command -v man >/dev/null; then
  page="$(man -w tavrimusic 2>/dev/null)" || fail "man does not find the installed page"
  [[ "$page" == "$HOME/.local/share/man/"* ]] || fail "man found $page"
fi
