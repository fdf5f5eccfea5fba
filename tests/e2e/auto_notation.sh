# One-shot mode without --notation reads a song in the notation that keeps the most notes:
# grid songs whose words read as English note names stay grid songs, on the harp and on the
# drum, and an English song stays English.
source "$(dirname "$0")/lib/common.bash" "$1"

mkdir -p "$WORK/songs"
# A title typed as a plain line: its letters read as English notes ("Dee" is D, E, E).
cat >"$WORK/songs/harp_grid.txt" <<'SONG'
Dee
B3 A3 A2 A2 A1 B2 B4 C5
A4 B4 B4 B1 A5 A5 A4 C5 A1 C4
C3 A5 A4 A3-A5-A5 C1 A2C4 B5 B1
C1 B2 B4 B3 A5 A2 C5 C4 C4 A1
SONG
cat >"$WORK/songs/drum_grid.txt" <<'SONG'
Drum beat, played twice
A1 A2 A3 A4 B1 B2 B3 B4
A1B1 A2B2 A3B3 A4B4 . A1-A2-A3-A4
SONG
cat >"$WORK/songs/english.txt" <<'SONG'
First light
C4 D4 E4 F4 G4 A4 B4 C5
E4G4 C4-E4-G4 A4 . B4*2 C5
SONG

# Runs the program in one-shot mode; standard error kept in OUTPUT.
one_shot() {
  STATUS=0
  OUTPUT="$(cd "$WORK" && "$PROGRAM" "$@" 2>&1 >/dev/null)" || STATUS=$?
}

# $1 song, $2 notation it is written in, $3 instrument, $4 icons that are words, not notes.
expect_read_as() {
  local song="$1" notation="$2" instrument="$3" words="$4" icons
  one_shot --to grid --instrument "$instrument" --out "$WORK/auto" "$WORK/songs/$song.txt"
  expect_status 0
  icons="$(grep -v '^#' "$WORK/songs/$song.txt" | wc -w)"
  expect_output "$song.txt: $words of $icons notes could not be read"
  one_shot --to grid --instrument "$instrument" --notation "$notation" --out "$WORK/given" \
    "$WORK/songs/$song.txt"
  expect_status 0
  diff -r "$WORK/given" "$WORK/auto" >&2 || fail "$song was not read as $notation"
  rm -rf "$WORK/auto" "$WORK/given"
}

expect_read_as harp_grid tavri harp 1
expect_read_as drum_grid tavri drum 4
expect_read_as english english harp 2
