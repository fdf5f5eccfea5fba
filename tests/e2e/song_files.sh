# Song files named in the song folder: exactly, with a spelling mistake, and by a name that
# matches nothing, which brings the question for a file name.
source "$(dirname "$0")/lib/common.bash" "$1"

common='instrument_type: harp
musical_notation: tavri
recommended_key:
render_modes: tavriascii
transcript_writer:'
for case in exact:three_notes.txt misspelt:thre_note.txt; do
  printf '%s\nnotes_file: %s\nsong_title: %s\noriginal_artist: Files\n' "$common" "${case#*:}" "${case%%:*}" |
    batch_file "${case%%:*}.yaml"
done
printf '%s\nnotes_file: nothing_like_it.txt\nfile: three_notes.txt\nsong_title: asked\noriginal_artist: Files\n' \
  "$common" | batch_file asked.yaml
run_batch
expect_status 0

for title in exact misspelt asked; do
  expect_file "$WORK/out/Files__${title}_tavriABC15.txt"
done
expect_count 3 "(Opened the song file $DATA/songs/three_notes.txt)"
expect_count 1 "Enter the name of your song file"
