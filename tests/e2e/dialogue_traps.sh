# The dialogue never traps its user: a "no" to sheets that lose notes goes back to the octave
# shift with the song kept, a file name that matches nothing lists the song files at once and
# Enter goes back to the notes, every refused answer says why and what is taken, and answer
# files speak the format names of the command line.
source "$(dirname "$0")/lib/common.bash" "$1"

mkdir -p "$WORK/songs"
echo "C4 D4 E4 F4 G4 A4 B4 C5" >"$WORK/songs/middle_c.txt"
for name in "lullaby for anna.txt" "ballad.txt"; do
  echo "A1 B2 C3" >"$WORK/songs/$name"
done

# Runs the program interactively in $WORK: $1 the lines typed, $2 the preferences (YAML).
run_typed() {
  printf '%s' "$2" >"$WORK/preferences.yaml"
  STATUS=0
  OUTPUT="$(cd "$WORK" && printf '%s' "$1" | "$PROGRAM" -p "$WORK/preferences.yaml" \
    --in_dir "$WORK/songs" --out_dir "$WORK/out" 2>&1)" || STATUS=$?
}

ANSWERS='instrument_type: harp
notes_file: middle_c.txt
musical_notation: english
possible_keys: 0
octave_shift: -3
render_modes: tavriascii
song_title: Kept
original_artist: Newcomer
transcript_writer:
'
# The answers above but the one to $1.
answers_but() {
  grep -v "^$1:" <<<"$ANSWERS"
}

# 1. Refused answers: each is told why, in one line, then asked again; the good answer after it
# goes through. Columns: question | refused answer | good answer | the reason shown.
while IFS='|' read -r question refused good reason; do
  rm -f "$WORK/out/"*
  run_typed "$refused"$'\n'"$good"$'\n' "$(answers_but "$question")"
  expect_status 0
  expect_output "$reason"
  expect_file "$WORK/out/Newcomer__Kept_tavriABC15.txt"
done <<'CASES'
instrument_type|guitar|0|'guitar' is not an instrument: harp or drum, or a number from 0 to 1
octave_shift|-9|-3|-9 is out of range: give a whole number from -6 to 6
octave_shift|minus 3|-3|'minus 3' is not a number: give a whole number from -6 to 6
original_artist| |Newcomer|An answer is needed
render_modes|htm|grid|'htm' is not an output format: html, svg, png, midi, json, grid, english, jianpu, doremi or pdf, or numbers from 0 to 9
CASES
# The long menu of formats (the last case) is not shown again after the refusal.
expect_count 1 "9) PDF booklet (every page in one file)"
expect_count 2 "Choose the output formats"

# A platform and a page shape that are not offered, on the way to a PDF booklet.
rm -f "$WORK/out/"*
run_typed $'pdf\nxbox\nmobile\n16:9\n\n' "$(answers_but render_modes)"
expect_status 0
expect_output "'xbox' is not a platform: mobile, playstation or switch, or a number from 0 to 2"
expect_output "'16:9' is not a page shape: widescreen, oldtv, square, a4 or vertpanel"
expect_file "$WORK/out/Newcomer__Kept.pdf"
[ "$(head -c 5 "$WORK/out/Newcomer__Kept.pdf")" = "%PDF-" ] || fail "the booklet is no PDF file"

# 2. The octave "no": Enter at the octave keeps none of the notes; Enter (no) at the question
# that follows asks the octave again, the song kept, and -3 makes the sheets.
rm -f "$WORK/out/"*
run_typed $'\n\n-3\n' "$(answers_but octave_shift)"
expect_status 0
expect_output "To try another octave shift with the same song, answer no or press Enter."
expect_count 2 "Enter the octave shift"
expect_count 1 "Type the notes of your song, or the name of a song file"
expect_no_output "Execution aborted"
expect_file "$WORK/out/Newcomer__Kept_tavriABC15.txt"

# An answer file cannot answer twice: its "no" still ends the run, after one octave question.
batch_file no.yaml <<<"$(answers_but octave_shift)
octave_shift: 0
many_errors: \"no\""
run_batch "$WORK/songs"
expect_status 0
expect_output "Execution aborted by the player."
expect_count 1 "Enter the octave shift"
rm "$WORK/batch/no.yaml"

# 3. A file name that matches nothing: the song files are listed at once, nearest first; notes
# typed there are refused with the reason, and Enter goes back to typing notes.
rm -f "$WORK/out/"*
run_typed $'lullaby.txt\nA1 B2\n\nA1 B2 C3\n\n' 'instrument_type: harp
musical_notation: tavri
recommended_key:
render_modes: tavriascii
song_title: Typed
original_artist: Newcomer
transcript_writer:
'
expect_status 0
expect_output "No song file is named lullaby.txt."
expect_output "Song files in that folder, nearest names first:"
expect_output "  lullaby for anna.txt"
expect_output "No song file is named 'A1 B2'"
expect_count 2 "Type the notes of your song, or the name of a song file"
expect_file "$WORK/out/Newcomer__Typed_tavriABC15.txt"

# 4. Batch files take the format names of the command line; a refused answer names its file
# and its question.
rm -f "$WORK/out/"*
batch_file names.yaml <<<"$(answers_but render_modes)
render_modes: json grid english jianpu doremi
song_bpm:"
batch_file wrong.yaml <<<"$(answers_but render_modes | sed 's/^song_title: .*/song_title: Wrong/')
render_modes: xbox"
run_batch "$WORK/songs"
expect_status 1
for suffix in .json.txt _tavriABC15.txt _english.txt _jianpu.txt _doremi.txt; do
  expect_file "$WORK/out/Newcomer__Kept$suffix"
done
expect_output "$WORK/batch/wrong.yaml: the answer to 'render_modes' is refused: 'xbox' is not an output format"
expect_no_output "Newcomer__Wrong"
