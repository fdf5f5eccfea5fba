# The key questions of each kind of notation: the grid notation has no key and no octaves;
# an English song whose notes fit two keys, one key or none.
source "$(dirname "$0")/lib/common.bash" "$1"

for song in three_notes english_two_keys english_one_key english_no_key; do
  notation=english
  [ "$song" = three_notes ] && notation=tavri
  batch_file "$song.yaml" <<YAML
instrument_type: harp
notes_file: $song.txt
musical_notation: $notation
recommended_key:
possible_keys: C
many_errors: "yes"
octave_shift:
render_modes: englishascii
song_title: $song
original_artist: Keys
transcript_writer:
YAML
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"
  run_batch
  expect_status 0
  case "$song" in
    three_notes)
      expect_output "Enter the musical key of the song"
      expect_no_output "Enter the octave shift" ;;
    english_two_keys)
      expect_output "Choose the key among C, G"
      expect_output "Enter the octave shift" ;;
    english_one_key)
      expect_output "Your song is in the key of C." ;;
    english_no_key)
      expect_output "No musical key fits all the notes of your song. The key C will be used" ;;
  esac
  [ -n "$(ls "$WORK/out")" ] || fail "no sheet written for $song"
  rm "$WORK/batch/$song.yaml"
done
