# The batch run: an empty song answered no ends the whole batch in order; answers that run out
# abandon their song, the next file goes on, and the run ends with status 1; no batch folder
# means no dialogue.
source "$(dirname "$0")/lib/common.bash" "$1"

run_program -b
expect_status 0
expect_no_output "Choose the instrument"
[ -d "$HOME/tavrimusic" ] || fail "the user files folder was not created"

song() {  # $1 file name, $2 title; the rest of the answers on standard input
  { printf 'instrument_type: harp\nmusical_notation: tavri\nrecommended_key:\nrender_modes: tavriascii\n'
    printf 'song_title: %s\ntranscript_writer:\n' "$2"; cat; } | batch_file "$1"
}

# Whichever order the folder lists them in, the first song is abandoned and the second made.
song a.yaml lacks_artist <<<'notes_file: three_notes.txt'
song b.yaml second <<<$'notes_file: three_notes.txt\noriginal_artist: Loop'
run_batch
expect_status 1
expect_output "a.yaml: input ended while waiting for an answer to 'original_artist'"
expect_file "$WORK/out/Loop__second_tavriABC15.txt"

rm "$WORK/batch/"*.yaml "$WORK/out/"*
song empty.yaml empty <<<$'notes_file: only_metadata.txt\noriginal_artist: Loop\nempty_song: "no"'
run_batch
expect_status 0
expect_output "Your song has no notes at all."
expect_output "Execution aborted by the player."
[ -z "$(ls "$WORK/out")" ] || fail "an aborted song wrote files"

# A "no" ends the whole batch, wherever its file comes: the songs after it are not made, and the
# abort's text is the last thing printed.
rm -f "$WORK/batch/"*.yaml "$WORK/out/"*
song empty.yaml empty <<<$'notes_file: only_metadata.txt\noriginal_artist: Loop\nempty_song: "no"'
song one.yaml one <<<$'notes_file: three_notes.txt\noriginal_artist: Loop'
song two.yaml two <<<$'notes_file: three_notes.txt\noriginal_artist: Loop'
run_batch
expect_status 0
[ "$(sed '/^$/d' <<<"$OUTPUT" | tail -1)" = "Execution aborted by the player." ] ||
  fail "the batch went on after a no"
expect_count 1 "Execution aborted by the player."
