# The questions that follow the choice of formats: a MIDI file asks only for the tempo; a song
# whose own metadata is refused asks for the title, the artist and the transcript writer.
source "$(dirname "$0")/lib/common.bash" "$1"

batch_file lantern_road.yaml <<'YAML'
instrument_type: harp
notes_file: lantern_road.txt
musical_notation: tavri
recommended_key:
render_modes: midi
song_bpm: 180
keep_meta: "no"
song_title: Another Road
original_artist: Someone Else
transcript_writer:
YAML
run_batch
expect_status 0
expect_output "Enter the tempo of the song"
for question in "Choose the platform you play on" "Choose the page shape of the pictures"; do
  expect_no_output "$question"
done
expect_output "Do you want to use them?"
expect_output "Enter the title of the song"
expect_file "$WORK/out/Someone_Else__Another_Road.mid"
[ "$(ls "$WORK/out" | wc -l)" -eq 1 ] || fail "expected the MIDI file alone: $(ls "$WORK/out")"
