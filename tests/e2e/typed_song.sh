# A song typed at the console, one line per answer and an empty line to end it, in an
# interactive run whose other answers come from the preferences file.
source "$(dirname "$0")/lib/common.bash" "$1"

cat >"$WORK/preferences.yaml" <<'YAML'
instrument_type: harp
musical_notation: tavri
recommended_key:
render_modes: tavriascii
song_title: Typed
original_artist: Someone
transcript_writer:
YAML
STATUS=0
OUTPUT="$(cd "$WORK" && printf 'A1 B1\nB2 C3\nA5\n\n' |
  "$PROGRAM" -p "$WORK/preferences.yaml" --out_dir "$WORK/out" 2>&1)" || STATUS=$?
expect_status 0

expect_count 3 "If you have no more notes to add"
file="$WORK/out/Someone__Typed_tavriABC15.txt"
expect_file "$file"
# Three lines of notes; the empty line ends the song and adds nothing.
[ "$(grep -c '[A-C][1-5]' "$file")" -eq 3 ] || fail "expected three lines of notes in $(cat "$file")"
expect_no_output "Enter the octave shift"
[ -d "$HOME/tavrimusic" ] || fail "the user files folder was not created"
