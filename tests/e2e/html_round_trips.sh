# Every example song written as an HTML sheet, then the sheets given back to the program as song
# files: each is detected as an HTML sheet, goes through the whole dialogue (notation and
# metadata come from the sheet, so neither is asked) and gives the same grid text as the
# original song. A drum song and a gamepad sheet go the same way, and so do hostile texts,
# which the sheet escapes and the reading gives back exactly.
source "$(dirname "$0")/lib/common.bash" "$1"

songs="$WORK/songs"
mkdir -p "$songs" "$WORK/sheets" "$WORK/back"
cp "$SOURCE_DIR/examples/songs/"*.txt "$songs/"
cp "$SOURCE_DIR/examples/batch/"*.yaml "$WORK/batch/"
sed -i 's/^render_modes: .*/render_modes: html tavriascii/' "$WORK/batch/"*.yaml

cat >"$songs/hostile.txt" <<'SONG'
#$Title: <script>alert(1)</script> & "co"
#$Artist: <img src=x onerror=alert(2)>
## Verse <1> & 'two'
A1 B2C3 . C5*2 B1-B2-B3
#<b>bold</b> <i onclick="alert(3)">words</i> &amp; more
== Piano <b>&</b>
B1 C1
SONG
batch_file hostile.yaml <<'YAML'
instrument_type: harp
notes_file: hostile.txt
musical_notation: tavri
recommended_key:
render_modes: html tavriascii
game_platform: switch
gamepad_layout: sw2
keep_meta: "yes"
YAML
echo 'A1 B1B4 . A4 B2*3 A1-A2-B3' >"$songs/drum.txt"
batch_file drum.yaml <<'YAML'
instrument_type: drum
notes_file: drum.txt
musical_notation: tavri
recommended_key:
render_modes: html tavriascii
game_platform: mobile
song_title: Drum
original_artist: Round
transcript_writer:
YAML
run_batch "$songs"
expect_status 0
expect_no_output "error:"
sheets=("$WORK/out/"*.html)
[ "${#sheets[@]}" -eq 10 ] || fail "expected 10 sheets, got: $(ls "$WORK/out")"
hostile_sheet="$(ls "$WORK/out/"*onerror*.html)"
grep -qF '</b>&lt;img src=x onerror=' "$hostile_sheet" || fail "the hostile artist is not escaped"
grep -qF '<div class="lyrics"><b>bold</b> &lt;i onclick=' "$hostile_sheet" ||
  fail "the lyric lost its bold tag or kept its event attribute"
if grep -qiE '<img|<script>[^<]|<i onclick' "$hostile_sheet"; then fail "a song text became markup"; fi
grep -qF 'class="sw"></sw' "$hostile_sheet" || fail "no Switch buttons"

# The sheets read back: the answer files hold neither the notation nor the metadata.
rm "$WORK/batch/"*.yaml
for sheet in "${sheets[@]}"; do
  name="$(basename "$sheet")"
  instrument=harp
  [[ "$name" == *Drum* ]] && instrument=drum
  batch_file "${name%.html}.yaml" <<YAML
instrument_type: $instrument
notes_file: $name
recommended_key:
many_errors: "yes"
render_modes: tavriascii
keep_meta: "yes"
YAML
done
run_program -b --batch_dir "$WORK/batch" --in_dir "$WORK/out" --out_dir "$WORK/back"
expect_status 0
expect_no_output "error:"
expect_count 10 "Your song is written in this notation: HTML sheet"
expect_no_output "Choose the notation your song is written in"
expect_no_output "Enter the title of the song"
for sheet in "${sheets[@]}"; do
  text="$(basename "$sheet" .html)_tavriABC15.txt"
  expect_file "$WORK/back/$text"
  expect_same "$WORK/out/$text" "$WORK/back/$text"
done
