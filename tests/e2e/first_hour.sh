# What a new user meets in the first hour: the octave question's guidance, an output folder
# that cannot be written, a song with control bytes, a misspelt answer file key, and the
# list of song files after a name that matches nothing.
source "$(dirname "$0")/lib/common.bash" "$1"

# The output holds the text, line breaks included.
expect_block() {
  [[ "$OUTPUT" == *"$1"* ]] || fail "output lacks the lines: $1"
}

# Runs the program interactively: $1 the lines typed, the rest the options.
run_typed() {
  local typed="$1"
  shift
  STATUS=0
  OUTPUT="$(cd "$WORK" && printf '%s' "$typed" | "$PROGRAM" "$@" 2>&1)" || STATUS=$?
}

cat >"$WORK/preferences.yaml" <<'YAML'
instrument_type: harp
musical_notation: english
possible_keys: 0
many_errors: "yes"
render_modes: tavriascii
song_title: First
original_artist: Newcomer
transcript_writer:
YAML

# 1. Notes around middle C, then Enter at the octave question: the question says which shift
# keeps them; Enter still means 0.
run_typed $'C4 D4 E4 F4 G4 A4 B4 C5\n\n\n' -p "$WORK/preferences.yaml" --out_dir "$WORK/out"
expect_status 0
expect_output "Enter the octave shift"
expect_output "A shift of -3 keeps all 8 notes; 0 keeps none."
expect_output "try -2/-3"
expect_file "$WORK/out/Newcomer__First_tavriABC15.txt"

# 2. An output folder that cannot be written is refused before the first question, with the
# system's reason. A file where the folder should be stops every user, root included.
mkdir -p "$HOME/tavrimusic"
touch "$HOME/tavrimusic/songs_out"
run_program
expect_status 2
expect_output "tavrimusic: error: the output folder home/tavrimusic/songs_out cannot be written: Not a directory"
expect_no_output "Choose"
rm "$HOME/tavrimusic/songs_out"
if [ "$(id -u)" -ne 0 ]; then
  mkdir "$WORK/locked"
  chmod 555 "$WORK/locked"
  run_program --out_dir "$WORK/locked"
  chmod 755 "$WORK/locked"
  expect_status 2
  expect_output "tavrimusic: error: the output folder locked cannot be written: Permission denied"
elif mkdir "$WORK/read_only" && mount -t tmpfs -o ro tmpfs "$WORK/read_only" 2>/dev/null; then
  # Permission bits do not stop root; a read-only mount does.
  run_program --out_dir "$WORK/read_only"
  umount "$WORK/read_only"
  expect_status 2
  expect_output "tavrimusic: error: the output folder read_only cannot be written: Read-only file system"
else
  echo "first_hour: skipped the read-only folder: running as root without the right to mount" >&2
fi

# 3. Control bytes of a song reach the console escaped.
mkdir -p "$WORK/songs"
printf 'A1 \033]0;owned\007 B2 \033[2J\n' >"$WORK/songs/binary.txt"
batch_file binary.yaml <<'YAML'
instrument_type: harp
notes_file: binary.txt
musical_notation: tavri
recommended_key:
many_errors: "yes"
render_modes: tavriascii
song_title: Binary
original_artist: Bytes
transcript_writer:
YAML
# 5. A misspelt key is named, with the question meant, once per file and key.
printf 'tempo: 120\ntempo: 130\n' >>"$WORK/batch/binary.yaml"
run_batch "$WORK/songs"
expect_status 0
expect_file "$WORK/out/Bytes__Binary_tavriABC15.txt"
if grep -q $'\033' <<<"$OUTPUT"; then fail "a raw escape byte reached the console"; fi
expect_output 'binary.txt: \x1b]0;OWNED\x07 is not a key of the instrument' # read in capitals
expect_output 'binary.txt: \x1b[2J is not a key of the instrument'
expect_count 1 "binary.yaml: 'tempo' is not the name of a question and is ignored. Did you mean 'song_bpm'?"

# 6. A file name that matches nothing, then "?": the help lists the song files, nearest first.
rm "$WORK/songs/binary.txt"
for name in "lullaby for anna.txt" "zz.txt" "ballad.txt" "lullaby songs.txt"; do
  echo "A1 B2 C3" >"$WORK/songs/$name"
done
cat >"$WORK/preferences.yaml" <<'YAML'
instrument_type: harp
musical_notation: tavri
recommended_key:
render_modes: tavriascii
song_title: Found
original_artist: Newcomer
transcript_writer:
YAML
run_typed $'lullaby.txt\n?\nballad.txt\n' -p "$WORK/preferences.yaml" --in_dir "$WORK/songs" --out_dir "$WORK/out"
expect_status 0
expect_block "Song files in that folder, nearest names first:
  ballad.txt
  lullaby songs.txt
  zz.txt
  lullaby for anna.txt"
expect_file "$WORK/out/Newcomer__Found_tavriABC15.txt"
