# A disk that fills up while sheets are written: every file is written whole or not at all, so
# the sheet of an earlier run stays as it was, no partial or hidden file is left, the message
# names the file and the system's reason, and the song fails (one-shot: status 1; a batch goes
# on with its next song and ends with status 1). The song's other formats are still written. "Full" is a file size limit (ulimit -f): the
# program ignores the signal it sends, so that the write fails as on a full disk.
source "$(dirname "$0")/lib/common.bash" "$1"

song="$SOURCE_DIR/examples/songs/grid_morning_bell.txt"

# Runs the program with files limited to $1 kilobytes; the rest are its arguments. Standard
# output goes to $WORK/stdout and standard error to OUTPUT, or both to OUTPUT with -b.
run_full() {
  local blocks="$1"
  shift
  STATUS=0
  if [ "$1" = -b ]; then
    OUTPUT="$(cd "$WORK" && ulimit -f "$blocks" &&
      "$PROGRAM" "$@" </dev/null 2>&1)" || STATUS=$?
  else
    OUTPUT="$(cd "$WORK" && ulimit -f "$blocks" &&
      "$PROGRAM" "$@" </dev/null 2>&1 >"$WORK/stdout")" || STATUS=$?
  fi
}

# An earlier run wrote the sheets.
run_program --to html,grid --title Bell --out "$WORK/sheets" "$song"
expect_status 0
cp -r "$WORK/sheets" "$WORK/earlier"
# The same song changed, written again onto a disk too small for its HTML page.
sed 's/A1/B1/g' "$song" >"$WORK/changed.txt"
run_full 8 --to grid,html --title Bell --out "$WORK/sheets" changed.txt
expect_status 1
expect_output ": sheets/__Bell.html: File too large"
cmp -s "$WORK/earlier/__Bell.html" "$WORK/sheets/__Bell.html" ||
  fail "the earlier HTML sheet was changed"
# The HTML page fails alone: the text sheet, small enough, is still written and listed, and
# no hidden file is left.
expect_same <(echo "$WORK/sheets/__Bell_tavriABC15.txt") "$WORK/stdout"
if cmp -s "$WORK/earlier/__Bell_tavriABC15.txt" "$WORK/sheets/__Bell_tavriABC15.txt"; then
  fail "the text sheet of the changed song was not written"
fi
expect_same <(ls -A "$WORK/earlier") <(ls -A "$WORK/sheets")

# A batch: the song too large fails, the next one is still made.
mkdir -p "$WORK/songs"
cp "$song" "$WORK/songs/bell.txt"
for format in html tavriascii; do
  batch_file "$format.yaml" <<YAML
instrument_type: harp
notes_file: bell.txt
musical_notation: tavri
recommended_key:
render_modes: $format
game_platform: mobile
aspect_ratio: widescreen
song_bpm:
song_title: $format
original_artist: Band
transcript_writer:
YAML
done
run_full 8 -b --batch_dir "$WORK/batch" --in_dir "$WORK/songs" --out_dir "$WORK/out"
expect_status 1
expect_output "Band__html.html: File too large"
expect_file "$WORK/out/Band__tavriascii_tavriABC15.txt"
expect_same <(ls -A "$WORK/out") <(echo "Band__tavriascii_tavriABC15.txt")
