# No song of a run writes over another's files: songs whose names meet get " (2)", " (3)"...
# in command-line order, whatever -j is, with a warning naming both songs; standard output
# lists each path once. MIDI files are named after their sequence name, else their file, and
# never after their copyright notice. A batch gives its songs distinct names too.
source "$(dirname "$0")/lib/common.bash" "$1"

# Every path of standard output once, each a file that is there.
expect_paths_once() {
  local repeated
  repeated="$(sort "$WORK/stdout" | uniq -d)"
  [ -z "$repeated" ] || fail "listed more than once: $repeated"
  while read -r path; do expect_file "$path"; done <"$WORK/stdout"
}

expect_listed() {
  grep -qxF -- "$1" "$WORK/stdout" || fail "not listed: $1 (listed: $(cat "$WORK/stdout"))"
}

# --- the same file name in two folders --------------------------------------------------------
mkdir -p "$WORK/a" "$WORK/b"
echo "A1 B1 C1" >"$WORK/a/tune.txt"
echo "C5 B5 A5" >"$WORK/b/tune.txt"
one_shot --to grid,html --out "$WORK/same_name" a/tune.txt b/tune.txt
expect_status 0
expect_paths_once
expect_listed "$WORK/same_name/__tune.html"
expect_listed "$WORK/same_name/__tune (2).html"
expect_listed "$WORK/same_name/__tune (2)_tavriABC15.txt"
grep -q "C5" "$WORK/same_name/__tune (2)_tavriABC15.txt" || fail "b/tune.txt is not the second"
expect_count 1 "tavrimusic: warning: b/tune.txt"
expect_output "a/tune.txt"

# --- two songs with the same title --------------------------------------------------------------
printf '#$Title: Evening\nA1 A2 A3\n' >"$WORK/first.txt"
printf '#$Title: Evening\nC1 C2 C3\n' >"$WORK/second.txt"
printf '#$Title: Evening\nB1 B2 B3\n' >"$WORK/third.txt"
one_shot --to grid --out "$WORK/same_title" first.txt second.txt third.txt
expect_status 0
expect_paths_once
expect_same <(sed "s|$WORK/same_title/||" "$WORK/stdout" | sort) <(printf '%s\n' \
  "__Evening (2)_tavriABC15.txt" "__Evening (3)_tavriABC15.txt" "__Evening_tavriABC15.txt")
grep -q "C1" "$WORK/same_title/__Evening (2)_tavriABC15.txt" || fail "second.txt is not (2)"

# --- pages of one song named like another song -------------------------------------------------
# song_4 is long enough for two PNG pages, song_40.png and song_41.png: song_40 must not take
# the first one's name.
for i in $(seq 1 40); do echo "A1 B2 C3 A4 B5 C1 A2 B3 C4 A5"; done >"$WORK/song_4.txt"
echo "C1 C2 C3" >"$WORK/song_40.txt"
for jobs in 1 2; do
  one_shot -j "$jobs" --to png,grid --out "$WORK/pages_$jobs" song_4.txt song_40.txt
  expect_status 0
  expect_paths_once
  expect_listed "$WORK/pages_$jobs/__song_40.png"
  expect_listed "$WORK/pages_$jobs/__song_41.png"
  expect_listed "$WORK/pages_$jobs/__song_40 (2).png"
  expect_listed "$WORK/pages_$jobs/__song_40 (2)_tavriABC15.txt"
  sed "s|$WORK/pages_$jobs/||" "$WORK/stdout" | sort >"$WORK/pages_$jobs.list"
done
expect_same "$WORK/pages_1.list" "$WORK/pages_2.list"

# --- MIDI titles --------------------------------------------------------------------------------
# $1 the file, $2 the first track's name (none when empty); a copyright notice in every one.
midi_song() {
  {
    echo "0, 0, Header, 1, 2, 480"
    echo "1, 0, Start_track"
    [ -z "$2" ] || echo "1, 0, Title_t, \"$2\""
    echo "1, 0, Copyright_t, \"All Rights Reserved\""
    echo "1, 0, End_track"
    echo "2, 0, Start_track"
    echo "2, 0, Title_t, \"Piano\""
    local time=0 pitch
    for pitch in 60 62 64 65 67; do
      echo "2, $time, Note_on_c, 0, $pitch, 80"
      time=$((time + 480))
      echo "2, $time, Note_off_c, 0, $pitch, 0"
    done
    echo "2, $time, End_track"
    echo "0, 0, End_of_file"
  } | csvmidi >"$WORK/$1"
}
midi_song harbour.mid "Harbour Lights"
midi_song busy.mid ""
midi_song sketch.mid "Track 1"
one_shot -j 2 --to html,midi --out "$WORK/midi" harbour.mid busy.mid sketch.mid
expect_status 0
expect_paths_once
expect_same <(sed "s|$WORK/midi/||" "$WORK/stdout" | sort) <(printf '%s\n' \
  __Harbour_Lights.html __Harbour_Lights.mid __busy.html __busy.mid __sketch.html __sketch.mid)

# --- a batch -----------------------------------------------------------------------------------
mkdir -p "$WORK/batch_songs"
echo "A1 B1 C1" >"$WORK/batch_songs/one.txt"
echo "C3 B3 A3" >"$WORK/batch_songs/two.txt"
for name in one two; do
  batch_file "$name.yaml" <<EOF
instrument_type: harp
notes_file: $name.txt
musical_notation: tavri
recommended_key:
render_modes: tavriascii
song_title: Same
original_artist: Band
transcript_writer:
EOF
done
run_batch "$WORK/batch_songs"
expect_status 0
expect_file "$WORK/out/Band__Same_tavriABC15.txt"
expect_file "$WORK/out/Band__Same (2)_tavriABC15.txt"
expect_count 1 "tavrimusic: warning:"
[ "$(grep -c . <<<"$(ls "$WORK/out")")" -eq 2 ] || fail "batch files: $(ls "$WORK/out")"
