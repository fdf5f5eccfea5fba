# A song with a metadata header, a heading, a rule, lyrics and a layer mark, rendered in the four
# text notations: the files are named after the artist and the title kept from the song text,
# and their contents match the golden transcriptions.
source "$(dirname "$0")/lib/common.bash" "$1"

batch_file lantern_road.yaml <<'YAML'
instrument_type: harp
notes_file: lantern_road.txt
musical_notation: tavri
recommended_key:
render_modes: tavriascii englishascii jianpuascii doremiascii
keep_meta: "yes"
YAML
run_batch
expect_status 0

diff -ru "$DATA/golden/lantern_road" "$WORK/out" >&2 || fail "the transcriptions differ from the golden files"
expect_count 4 "was saved as out/The_Quiet_Lamps__Lantern_Road_"
expect_output "(Opened the song file $DATA/songs/lantern_road.txt)"
expect_output "Do you want to use them?"
# The header gives the metadata, and text outputs need no platform, page shape or tempo.
for question in "Enter the title of the song" "Choose the platform you play on" \
                "Choose the page shape of the pictures" "Enter the tempo of the song"; do
  expect_no_output "$question"
done
