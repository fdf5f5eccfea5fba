# Names that are names: a title that cleans to nothing gives the song file's name, then
# "Untitled", never an empty or hidden file name; terminal escapes, bidirectional overrides and
# zero-width characters in a title or a file name reach neither the file names nor the
# terminal; the HTML and SVG sheets keep no character that XML forbids.
source "$(dirname "$0")/lib/common.bash" "$1"

ESC=$'\e'
BEL=$'\a'
RLO=$'\u202e'

# $1 a file: fails when it holds a control byte XML forbids.
expect_no_controls() {
  if LC_ALL=C grep -aqP '[\x00-\x08\x0b\x0c\x0e-\x1f]' "$1"; then
    fail "$1 holds control characters"
  fi
}

# $1 a file: fails when it holds a control byte but line feed, or a right-to-left override.
expect_shown_plainly() {
  if LC_ALL=C grep -aqP '[\x00-\x09\x0b-\x1f\x7f]' "$1" || grep -aqF "$RLO" "$1"; then
    fail "$1 holds control or bidirectional characters"
  fi
}

expect_no_hidden_files() {
  local hidden
  hidden="$(ls -A "$1" | grep '^\.' || true)"
  [ -z "$hidden" ] || fail "hidden files in $1: $hidden"
}

# --- titles that clean to nothing -------------------------------------------------------------
echo "A1 B1 C1" >"$WORK/rain.txt"
echo "A1 B1 C1" >"$WORK/???.txt"
# Each case: the source of the song (a file, or - for standard input), then the file written.
cases=(
  "rain.txt|rain.html"
  "???.txt|Untitled.html"
  "-|Untitled.html"
)
for case in "${cases[@]}"; do
  rm -rf "$WORK/untitled"
  STDIN="$WORK/rain.txt" one_shot --to html,midi,grid --title '???' --out "$WORK/untitled" \
    "${case%%|*}"
  expect_status 0
  expect_file "$WORK/untitled/${case#*|}"
  expect_no_hidden_files "$WORK/untitled"
done

# --- escapes and overrides in titles and file names -------------------------------------------
printf '#$Title: %s]0;pwned%sEvil%s[2J\n#$Artist: A%sB\nA1 B1 C1\n' "$ESC" "$BEL" "$ESC" "$RLO" \
  >"$WORK/evil.txt"
cp "$WORK/evil.txt" "$WORK/${ESC}[2Jtwin.txt"
one_shot --to html,svg,midi,grid --out "$WORK/evil" evil.txt "${ESC}[2Jtwin.txt"
expect_status 0
expect_file "$WORK/evil/AB__]0;pwnedEvil[2J.html"
expect_file "$WORK/evil/AB__]0;pwnedEvil[2J (2).html"
expect_no_hidden_files "$WORK/evil"
# The second song's renaming names its file with the escape written out.
expect_output 'tavrimusic: warning: \x1b[2Jtwin.txt'
expect_shown_plainly "$WORK/stdout"
expect_shown_plainly "$WORK/stderr"
# The sheets keep the override: it is part of the artist's name as written.
for sheet in "$WORK/evil"/*.html "$WORK/evil"/*.svg; do expect_no_controls "$sheet"; done
grep -qF "<title>]0;pwnedEvil[2J</title>" "$WORK/evil/AB__]0;pwnedEvil[2J.html" ||
  fail "the HTML title keeps its control characters"
