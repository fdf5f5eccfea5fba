# The one-shot mode: songs named on the command line converted without a question.
# - The example songs give byte for byte the files of the dialogue given the same answers in a
#   batch (HTML apart from its creation stamp), and a PDF booklet besides.
# - --octave auto keeps as many notes as the best explicit shift, on a song typed two octaves
#   too low and on a MIDI file.
# - -j 2 over 50 songs writes the same files as -j 1.
# - A song that fails leaves the others written (status 1); bad options give status 2 with
#   nothing written and nothing on standard output.
source "$(dirname "$0")/lib/common.bash" "$1"

# The creation stamps of HTML and PDF files are the one part of a sheet that differs from run
# to run.
drop_stamps() {
  find "$1" -name '*.html' -exec sed -i 's/\(name="date.created" content="\)[^"]*"/\1"/' {} +
  find "$1" -name '*.pdf' -exec sed -i 's/\(\/CreationDate (\)[^)]*)/\1)/' {} +
}

expect_same_folders() {
  drop_stamps "$1"
  drop_stamps "$2"
  [ -n "$(ls -A "$1")" ] || fail "nothing written in $1"
  diff -r "$1" "$2" >&2 || fail "$2 differs from $1"
}

# The unreadable-note count of the last run's warning; 0 without warning.
broken_notes() {
  sed -n 's/^tavrimusic: warning: .*: \([0-9]*\) of [0-9]* notes could not be read$/\1/p' \
    "$WORK/stderr" | head -n 1 | grep . || echo 0
}

# --- the example songs against the dialogue -------------------------------------------------
answer() {
  sed -n "s/^$1: *//p" "$2"
}
for yaml in "$SOURCE_DIR"/examples/batch/*.yaml; do
  name="$(basename "$yaml" .yaml)"
  mkdir -p "$WORK/dialogue/$name" "$WORK/one_shot/$name" "$WORK/batch_one"
  rm -f "$WORK/batch_one"/*
  cp "$yaml" "$WORK/batch_one/"
  run_program -b --batch_dir "$WORK/batch_one" --in_dir "$SOURCE_DIR/examples/songs" \
    --out_dir "$WORK/dialogue/$name"
  expect_status 0
  options=(--to all --octave 0 --notation "$(answer musical_notation "$yaml")")
  if [ "$(answer keep_meta "$yaml")" != '"yes"' ]; then
    options+=(--title "$(answer song_title "$yaml")" --artist "$(answer original_artist "$yaml")")
  fi
  one_shot "${options[@]}" --out "$WORK/one_shot/$name" \
    "$SOURCE_DIR/examples/songs/$(answer notes_file "$yaml")"
  expect_status 0
  # One line per file written, each naming a file that is there.
  [ "$(wc -l <"$WORK/stdout")" -eq "$(ls "$WORK/one_shot/$name" | wc -l)" ] ||
    fail "$name: standard output does not list every file written: $(cat "$WORK/stdout")"
  while read -r path; do expect_file "$path"; done <"$WORK/stdout"
  # Both write one PDF booklet of the same name; a booklet holds its making time, so the
  # contents are not compared.
  booklets=("$WORK/one_shot/$name"/*.pdf)
  [ "${#booklets[@]}" -eq 1 ] && [ -f "${booklets[0]}" ] || fail "$name: no PDF booklet"
  rm "${booklets[0]}" "$WORK/dialogue/$name/$(basename "${booklets[0]}")" ||
    fail "$name: the dialogue wrote no booklet of that name"
  expect_same_folders "$WORK/dialogue/$name" "$WORK/one_shot/$name"
done

# --- the best octave shift --------------------------------------------------------------------
# Keeps as many notes as the best of the explicit shifts, and more than the written octave.
expect_best_octave() {
  local song="$1" best="" shift
  for shift in -6 -5 -4 -3 -2 -1 0 1 2 3 4 5 6; do
    one_shot --to grid --octave "$shift" --out "$WORK/octaves" "$song"
    expect_status 0
    if [ -z "$best" ] || [ "$(broken_notes)" -lt "$best" ]; then best="$(broken_notes)"; fi
  done
  one_shot --to grid --out "$WORK/octaves" "$song"
  expect_status 0
  [ "$(broken_notes)" -eq "$best" ] ||
    fail "$song: --octave auto loses $(broken_notes) notes, a shift loses only $best"
}

# A tune on the harp's fifteen keys typed two octaves too low: C2 up to C4.
low_song="$WORK/low_tune.txt"
: >"$low_song"
for octave in 2 3; do
  for note in C D E F G A B; do printf '%s%s ' "$note" "$octave" >>"$low_song"; done
done
echo "C4 E3 G2 C3" >>"$low_song"
one_shot --to grid --octave 0 --fit strict --out "$WORK/octaves" "$low_song"
[ "$(broken_notes)" -gt 0 ] || fail "the low tune fits as written: it shows nothing"
# Folded (the default), the notes below the harp move up by octaves and are all kept.
one_shot --to grid --octave 0 --out "$WORK/octaves" "$low_song"
[ "$(broken_notes)" -eq 0 ] || fail "folded notes are lost"
expect_output "low_tune.txt: 8 of 18 notes moved by whole octaves into the harp's two octaves"
expect_best_octave "$low_song"
[ "$(broken_notes)" -eq 0 ] || fail "the low tune loses notes with --octave auto"

# A MIDI file in the same low octaves.
{
  echo "0, 0, Header, 1, 1, 480"
  echo "1, 0, Start_track"
  time=0
  for pitch in 36 38 40 41 43 45 47 48 50 52 53 55 57 59 60; do
    echo "1, $time, Note_on_c, 0, $pitch, 80"
    time=$((time + 480))
    echo "1, $time, Note_off_c, 0, $pitch, 0"
  done
  echo "1, $time, End_track"
  echo "0, 0, End_of_file"
} | csvmidi >"$WORK/low_tune.mid"
expect_best_octave "$WORK/low_tune.mid"

# --- many songs at once -------------------------------------------------------------------------
mkdir -p "$WORK/many"
examples=("$SOURCE_DIR"/examples/songs/*.txt)
# Two-digit names: the pages of a song of several pages are numbered after its name, so that
# the pages of song_4 (song_40.png, song_41.png) would take the names of song_40's and song_41's.
for i in $(seq -w 1 50); do
  cp "${examples[$((10#$i % ${#examples[@]}))]}" "$WORK/many/song_$i.txt"
done
# The first line of each changes, so that no two songs are alike.
for i in $(seq -w 1 50); do sed -i "1s/^/# variant $i\n/" "$WORK/many/song_$i.txt"; done
one_shot -j 1 --to all --out "$WORK/serial" "$WORK"/many/*.txt
expect_status 0
sort "$WORK/stdout" | sed "s|$WORK/serial|OUT|" >"$WORK/serial.list"
one_shot -j 2 --to all --out "$WORK/parallel" "$WORK"/many/*.txt
expect_status 0
sort "$WORK/stdout" | sed "s|$WORK/parallel|OUT|" >"$WORK/parallel.list"
expect_same "$WORK/serial.list" "$WORK/parallel.list"
expect_same_folders "$WORK/serial" "$WORK/parallel"

# --- failures --------------------------------------------------------------------------------
one_shot --to grid --out "$WORK/partial" "$WORK/missing.txt" "$WORK/many/song_01.txt"
expect_status 1
expect_output "missing.txt"
expect_file "$WORK/partial/__song_01_tavriABC15.txt"

# Standard input, named "-", is a song like the others.
STDIN="$SOURCE_DIR/examples/songs/grid_morning_bell.txt" one_shot --to grid --title Piped \
  --out "$WORK/piped" -
expect_status 0
expect_file "$WORK/piped/__Piped_tavriABC15.txt"

bad_options=(
  "--to html,nope"
  "--octave 7"
  "--octave up"
  "--instrument flute"
  "--notation morse"
  "--layout ps1"
  "--platform playstation --instrument drum --layout ps2"
  "--theme blue"
  "--aspect round"
  "--bpm 5"
  "-j 0"
  "-b"
  "--out_dir $WORK"
  "--no-such-option"
)
for options in "${bad_options[@]}"; do
  # shellcheck disable=SC2086
  one_shot $options --out "$WORK/bad" "$WORK/many/song_01.txt"
  [ "$STATUS" -eq 2 ] || fail "$options: exit status $STATUS, expected 2"
  [ ! -s "$WORK/stdout" ] || fail "$options: standard output holds $(cat "$WORK/stdout")"
  [ -n "$OUTPUT" ] || fail "$options: no message"
  [ ! -e "$WORK/bad" ] || fail "$options: files written"
done
# One-shot options without a song.
one_shot --to html
expect_status 2
expect_output "SONG"
