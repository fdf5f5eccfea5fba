# Harp and drum songs written as a JSON recording and as a MIDI file, then read back by the program as
# song files: the notation is detected, the questions that do not apply are skipped, and the
# notes come back.
#
# What is compared, from the text outputs (grid notation):
# - JSON: the metadata lines (title, artist, transcript, key: the recording carries them and
#   they are kept) and the note lines, exactly. Both file forms spell some notes their own way:
#   a repeated chord ("*2") comes back written twice, a run of two pauses as ".*2", and the
#   recording's single unnamed layer gets the mark "==Layer 1".
# - MIDI: the metadata lines, answered again, and the note lines, exactly, after the importer's
#   octave normalisation: it writes the lowest note of a track in the first octave. The first
#   song holds A1, the lowest key, so its notes come back in place (the repeat written twice);
#   the second lies in the upper octave (lowest B3, the harp's middle C) and comes back one
#   octave lower, every key seven places lower in grid order.
# The drum song, which holds its lowest key A1, comes back unchanged from both: its keys keep
# the drum's own numbering in the recording.
source "$(dirname "$0")/lib/common.bash" "$1"

songs="$WORK/songs"
mkdir -p "$songs" "$WORK/from_json" "$WORK/from_midi"
harp_notes='A1 B2C3 . C5 A2B2*2 . . B4 A1C1C5 C3'
harp_from_json='A1 B2C3 . C5 A2B2 A2B2 .*2 B4 A1C1C5 C3'
harp_from_midi='A1 B2C3 . C5 A2B2 A2B2 .*2 B4 A1C1C5 C3'
high_notes='B3 B4 C2 C3C4 . C5'
high_from_midi='A1 A2 A5 B1B2 . B3'
drum_notes='A1 B1B4 . A4 B2 B3'
echo "$harp_notes" >"$songs/harp.txt"
echo "$high_notes" >"$songs/high.txt"
echo "$drum_notes" >"$songs/drum.txt"

instrument() {
  if [ "$1" = drum ]; then echo drum; else echo harp; fi
}

# The note lines of a text output: neither metadata, lyrics, layer marks nor blank lines.
note_lines() {
  grep -v -e '^#' -e '^==' -e '^$' "$1" || true
}

metadata_lines() {
  grep '^#\$' "$1" || true
}

expect_lines() {  # $1 what, $2 expected, $3 actual
  [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

# 1. Both songs written as JSON, MIDI and grid text in one batch run (the high song reads as
# English notes too, so its notation is asked).
for song in harp high drum; do
  batch_file "$song.yaml" <<YAML
instrument_type: $(instrument "$song")
notes_file: $song.txt
musical_notation: tavri
recommended_key:
render_modes: tavrijson midi tavriascii
song_bpm:
song_title: $song
original_artist: Round
transcript_writer:
YAML
done
run_batch "$songs"
expect_status 0
for song in harp high drum; do
  for extension in .json.txt .mid _tavriABC15.txt; do
    expect_file "$WORK/out/Round__$song$extension"
  done
done
expect_lines "grid text of the harp song" "$harp_notes" "$(note_lines "$WORK/out/Round__harp_tavriABC15.txt")"
expect_lines "grid text of the high song" "$high_notes" "$(note_lines "$WORK/out/Round__high_tavriABC15.txt")"
expect_lines "grid text of the drum song" "$drum_notes" "$(note_lines "$WORK/out/Round__drum_tavriABC15.txt")"
rm "$WORK/batch/"*.yaml

# 2. The JSON recordings read back. Neither the notation (detected), the octave shift (the grid
# has none) nor the title, artist and transcript (kept from the recording) may be asked: the
# answer files do not hold them, so asking would end the song.
for song in harp high drum; do
  batch_file "$song.yaml" <<YAML
instrument_type: $(instrument "$song")
notes_file: Round__$song.json.txt
recommended_key:
render_modes: tavriascii
keep_meta: "yes"
YAML
done
run_program -b --batch_dir "$WORK/batch" --in_dir "$WORK/out" --out_dir "$WORK/from_json"
expect_status 0
expect_no_output "error:"
expect_count 3 "Your song is written in this notation: JSON song recording."
expect_count 3 "(Opened the song file $WORK/out/Round__"
expect_count 3 "Enter the musical key of the song"
expect_count 3 "Do you want to use them?"
expect_no_output "Choose the notation your song is written in"
expect_no_output "Enter the octave shift"
for song in harp high drum; do
  original="$WORK/out/Round__${song}_tavriABC15.txt"
  read_back="$WORK/from_json/Round__${song}_tavriABC15.txt"
  expect_file "$read_back"
  expect_lines "metadata of the $song song from JSON" "$(metadata_lines "$original")" "$(metadata_lines "$read_back")"
  grep -qx '==Layer 1' "$read_back" || fail "no layer mark in $read_back"
done
expect_lines "harp song from JSON" "$harp_from_json" "$(note_lines "$WORK/from_json/Round__harp_tavriABC15.txt")"
expect_lines "high song from JSON" "$high_notes" "$(note_lines "$WORK/from_json/Round__high_tavriABC15.txt")"
expect_lines "drum song from JSON" "$drum_notes" "$(note_lines "$WORK/from_json/Round__drum_tavriABC15.txt")"
rm "$WORK/batch/"*.yaml

# 3. The MIDI files read back. The key comes from the file's key signature and the notation is
# detected, so neither is asked; the octave shift is (the English notes the importer writes
# have octaves), and so is keeping the file's metadata lines, which are refused here.
for song in harp high drum; do
  batch_file "$song.yaml" <<YAML
instrument_type: $(instrument "$song")
notes_file: Round__$song.mid
octave_shift:
render_modes: tavriascii
keep_meta: "no"
song_title: $song
original_artist: Round
transcript_writer:
YAML
done
run_program -b --batch_dir "$WORK/batch" --in_dir "$WORK/out" --out_dir "$WORK/from_midi"
expect_status 0
expect_no_output "error:"
expect_count 3 "Your song is written in this notation: MIDI file."
expect_count 3 "Your song is in the key of C."
expect_count 3 "Enter the octave shift"
expect_count 3 "Do you want to use them?"
expect_no_output "Choose the notation your song is written in"
expect_no_output "Enter the musical key of the song"
for song in harp high drum; do
  original="$WORK/out/Round__${song}_tavriABC15.txt"
  read_back="$WORK/from_midi/Round__${song}_tavriABC15.txt"
  expect_file "$read_back"
  expect_lines "metadata of the $song song from MIDI" "$(metadata_lines "$original")" "$(metadata_lines "$read_back")"
done
expect_lines "harp song from MIDI" "$harp_from_midi" "$(note_lines "$WORK/from_midi/Round__harp_tavriABC15.txt")"
expect_lines "high song from MIDI" "$high_from_midi" "$(note_lines "$WORK/from_midi/Round__high_tavriABC15.txt")"
expect_lines "drum song from MIDI" "$drum_notes" "$(note_lines "$WORK/from_midi/Round__drum_tavriABC15.txt")"
