# Human-made MIDI files (the game soundtrack of Debian's openttd-openmsx package) imported as a
# player would, all in one batch run, keeping every answer the program proposes: the key found,
# no octave shift, and the tempo question's default, the file's pace. What each song written
# must show is checked by lib/midi_import_checks.py: drums left out, one layer per part, the
# music from its first note, lines at bar lines, and a recording that lasts as long as the file.
# The notes off the harp are told in one line per song, with their causes.
# Then the same files without questions (one-shot mode), notes folded onto the harp: no note of
# the key is lost and the melody part comes first; the melody alone (--parts melody) opens
# with a note.
source "$(dirname "$0")/lib/common.bash" "$1"

MUSIC=/usr/share/games/openttd/baseset/openmsx
ARTIST=OpenMSX
ls "$MUSIC"/*.mid >/dev/null 2>&1 || fail "no MIDI files in $MUSIC: run scripts/install-deps.sh --tests"

for file in "$MUSIC"/*.mid; do
  name="$(basename "$file" .mid)"
  batch_file "$name.yaml" <<YAML
instrument_type: harp
notes_file: $name.mid
possible_keys: 0
recommended_key:
octave_shift:
many_errors: "yes"
render_modes: tavrijson midi tavriascii
song_bpm:
keep_meta: "no"
song_title: $name
original_artist: $ARTIST
transcript_writer:
YAML
done
run_batch "$MUSIC"
expect_status 0
expect_no_output "error:"
songs="$(ls "$MUSIC"/*.mid | wc -l)"
expect_count "$songs" "Your song is written in this notation: MIDI file."
expect_count "$songs" "Enter keeps the file's pace:"
expect_count "$songs" " notes are off the harp: "
expect_output "tavrimusic: warning: flying_scotsman.mid: 654 of 1,416 notes are off the harp: 573 outside its two octaves, 81 not in the key of A#"
expect_no_output "are not listed (after"
expect_no_output "piano"

echo "$OUTPUT" >"$WORK/output.txt"
python3 "$SOURCE_DIR/tests/e2e/lib/midi_import_checks.py" "$MUSIC" "$WORK/out" "$ARTIST" \
  "$WORK/output.txt" || fail "the songs written do not keep the music"

one_shot -j 1 --to grid,json --out "$WORK/fold" -- "$MUSIC"/*.mid
expect_status 0
expect_no_output "outside its two octaves"
expect_output "more moved by whole octaves into its two octaves"
echo "$OUTPUT" >"$WORK/fold_output.txt"
cp "$WORK/stdout" "$WORK/fold_written.txt"
one_shot -j 1 --to grid --parts melody --out "$WORK/melody" -- "$MUSIC"/*.mid
expect_status 0
python3 "$SOURCE_DIR/tests/e2e/lib/midi_import_checks.py" --one-shot "$MUSIC" \
  "$WORK/fold_written.txt" "$WORK/fold_output.txt" "$WORK/stdout" ||
  fail "the songs written without questions do not keep the music"
