# A song with a metadata header, a heading, a rule, lyrics and a layer mark, rendered in the four
# text notations: the files are named after the artist and the title kept from the song text,
# and their contents match the golden transcriptions.
source "$(dirname "$0")/lib/common.bash" "$1"

batch_file lantern_road.yaml <<'YAML'
instrument_type: harp
notes_file: lantern_road.txt
musical_notation: tavri
recommended_key:
render_modes: all
keep_meta: "yes"
YAML
run_batch
expect_status 0

for mode in tavriascii englishascii jianpuascii doremiascii; do
  golden="$DATA/golden/lantern_road.$mode"
  name="$(cat "$golden.name")"
  expect_file "$WORK/out/$name"
  expect_same "$golden" "$WORK/out/$name"
  expect_output "was saved as tavrimusic"
done
[ "$(ls "$WORK/out" | wc -l)" -eq 4 ] || fail "expected four files: $(ls "$WORK/out")"
expect_output "(Opened the song file $DATA/songs/lantern_road.txt)"
expect_output "Do you want to use them?"
expect_no_output "Enter the title of the song"
expect_no_output "Choose the platform you play on"
expect_no_output "Choose the page shape of the pictures"
expect_no_output "Enter the tempo of the song"
