# The share of unreadable icons: a notice for a few, a question for many, and a question too
# when they are a small share but at least 50.
source "$(dirname "$0")/lib/common.bash" "$1"

songs="$WORK/songs"
mkdir -p "$songs"
# $1 broken icons ("Z9") among $2, one per line.
make_song() {
  for ((i = 0; i < $2; i++)); do
    if ((i < $1)); then echo Z9; else echo A1; fi
  done >"$songs/$3.txt"
}
make_song 2 100 few
make_song 5 100 many
make_song 50 2000 many_in_long

for song in few many many_in_long; do
  batch_file "$song.yaml" <<YAML
instrument_type: harp
notes_file: $song.txt
musical_notation: tavri
recommended_key:
many_errors: "yes"
render_modes: tavriascii
song_title: $song
original_artist: Errors
transcript_writer:
YAML
  run_batch "$songs"
  expect_status 0
  if [ "$song" = few ]; then
    expect_output "A few notes of your song could not be read"
    expect_no_output "Many notes of your song could not be read"
  else
    expect_output "Many notes of your song could not be read"
    expect_no_output "A few notes of your song could not be read"
  fi
  expect_file "$WORK/out/Errors__${song}_tavriABC15.txt"
  rm "$WORK/batch/$song.yaml"
done
