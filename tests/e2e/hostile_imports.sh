# Broken song files given as notes files: a MIDI file cut short reads as an empty song after
# its error line, and the player's "no" ends the run in order; a JSON recording whose fields have
# the wrong types, or that is encrypted, is refused with the reason, named by its answer file,
# and the batch goes on with the next song. None crashes or writes a sheet for the broken song.
source "$(dirname "$0")/lib/common.bash" "$1"

songs="$WORK/songs"
mkdir -p "$songs"

answers() {  # $1 notes file, $2 the answer file (default: song.yaml)
  batch_file "${2:-song.yaml}" <<YAML
instrument_type: harp
notes_file: $1
recommended_key:
octave_shift:
empty_song: "no"
render_modes: tavriascii
song_title: Hostile
original_artist: Broken
transcript_writer:
YAML
}

# A header announcing two tracks, then a track chunk that stops within its first event.
printf 'MThd\0\0\0\6\0\1\0\2\1\340MTrk\0\0\0\100\0\377' >"$songs/cut.mid"
answers cut.mid
run_batch "$songs"
expect_status 0
expect_output "Your song is written in this notation: MIDI file."
expect_output "tavrimusic: error: the file is not a MIDI file that can be read"
expect_output "Your song has no notes at all."
expect_output "Execution aborted by the player."
[ -z "$(ls "$WORK/out")" ] || fail "an aborted song wrote files"

# Each recording is detected as JSON (a song object) and refused when its notes are read.
wrong_types=(
  '[{"name": 5, "songNotes": [{"time": "soon", "key": 5}]}]'
  '{"name": "x", "columns": [[0, [["a", "1"]]]]}'
  '{"name": "x", "columns": [["fast", [[1, "1"]]]]}'
  '{"name": "x", "notes": {"1": [0, 100, "1"]}}'
)
for recording in "${wrong_types[@]}"; do
  echo "$recording" >"$songs/wrong.json.txt"
  answers wrong.json.txt
  run_batch "$songs"
  expect_status 1
  expect_output "Your song is written in this notation: JSON song recording."
  expect_output "tavrimusic: error: song.yaml: this JSON file holds no song in a form that can be read"
  expect_no_output "input ended"
  [ -z "$(ls "$WORK/out")" ] || fail "a refused recording wrote files: $recording"
done

# An encrypted recording says so, and the next song of the batch is still made.
echo '[{"name": "x", "isEncrypted": true, "songNotes": []}]' >"$songs/locked.json"
echo 'A1 B1 C1' >"$songs/fine.txt"
answers locked.json a.yaml
batch_file b.yaml <<YAML
instrument_type: harp
notes_file: fine.txt
musical_notation: tavri
recommended_key:
render_modes: tavriascii
song_title: Fine
original_artist: Someone
transcript_writer:
YAML
rm -f "$WORK/batch/song.yaml"
run_batch "$songs"
expect_status 1
expect_output "tavrimusic: error: a.yaml: this JSON recording is encrypted and cannot be read"
ls "$WORK/out" | grep -q . || fail "the song after the encrypted recording wrote nothing"
