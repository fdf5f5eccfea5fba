# A song larger than the song limits (200,000 notes, 4,000,000 bytes of text) is refused before
# anything is written, with a message naming the song, its size and --max-notes, which raises
# the limit; standard input is read up to the limit only, so an endless stream ends at once in
# little memory. The HTML sheet of a song at the limit reads back into the same song.
source "$(dirname "$0")/lib/common.bash" "$1"

# $1 the file to write, $2 the number of notes: grid notes, sixteen to a line.
write_song() {
  python3 - "$1" "$2" <<'PY'
import random, sys
random.seed(7)
keys = [row + column for row in "ABC" for column in "12345"]
notes = [random.choice(keys) for _ in range(int(sys.argv[2]))]
with open(sys.argv[1], "w") as out:
    out.write("#$Title: Big\n")
    out.writelines(" ".join(notes[i:i + 16]) + "\n" for i in range(0, len(notes), 16))
PY
}

write_song "$WORK/limit.txt" 200000
write_song "$WORK/over.txt" 200001
# Few notes, but more than 4,000,000 bytes of lyrics.
python3 -c 'print("A1 B2\n" + ("#" + "la " * 33 + "\n") * 40000, end="")' >"$WORK/wordy.txt"

# Each case: the song, the options, the status, then the message (refused) or the file written.
cases=(
  "over.txt|--to midi|1|over.txt is too large: it holds 200001 notes. A song may hold at most 200000 notes and 4000000 bytes of text; the one-shot option --max-notes N raises the limit."
  "over.txt|--to grid --max-notes 200001|0|Big_tavriABC15.txt"
  "wordy.txt|--to grid|1|wordy.txt is too large: more than 4000000 bytes of song text."
  "wordy.txt|--to grid --max-notes 250000|0|wordy_tavriABC15.txt"
  "over.txt|--to grid --max-notes 10|1|over.txt is too large: more than 200 bytes of song text. A song may hold at most 10 notes"
)
for case in "${cases[@]}"; do
  IFS='|' read -r song options status expected <<<"$case"
  rm -rf "$WORK/out" && mkdir "$WORK/out"
  # shellcheck disable=SC2086  # the options are split on purpose
  one_shot $options --out "$WORK/out" "$WORK/$song"
  expect_status "$status"
  if [ "$status" -eq 0 ]; then
    expect_file "$WORK/out/__$expected"
  else
    expect_output "tavrimusic: error: $WORK/$song"
    expect_output "$expected"
    [ -z "$(ls -A "$WORK/out")" ] || fail "a refused song wrote $(ls -A "$WORK/out")"
  fi
done

# The dialogue's batch mode holds songs to the same limit and goes on with the next song.
mkdir -p "$WORK/songs" && cp "$WORK/wordy.txt" "$WORK/songs/"
echo "A1 B2 C3" >"$WORK/songs/small.txt"
for song in wordy small; do
  batch_file "$song.yaml" <<YAML
instrument_type: harp
notes_file: $song.txt
musical_notation: tavri
recommended_key:
render_modes: tavriascii
song_title: $song
original_artist: Tester
transcript_writer:
YAML
done
rm -rf "$WORK/out" && mkdir "$WORK/out"
run_batch "$WORK/songs"
expect_status 1
expect_output "wordy.txt is too large: more than 4000000 bytes of song text."
expect_file "$WORK/out/Tester__small_tavriABC15.txt"
[ "$(ls "$WORK/out" | wc -l)" -eq 1 ] || fail "the refused song wrote files: $(ls "$WORK/out")"

# An endless standard input: refused after 4,000,000 bytes, in far less memory than it would
# take to read it whole. A sanitized build reserves terabytes up front: its memory is not checked.
rm -rf "$WORK/out" && mkdir "$WORK/out"
MAX_RSS_KB=100000
if linked_with_sanitizer; then
  MAX_RSS_KB=0
fi
OUTPUT="$(python3 - "$PROGRAM" "$WORK/out" "$MAX_RSS_KB" <<'PY'
import resource, subprocess, sys
program, out, max_rss = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open("/dev/zero", "rb") as endless:
    run = subprocess.run([program, "--to", "midi", "--out", out, "-"], stdin=endless,
                         capture_output=True, timeout=300)
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(run.stderr.decode(errors="replace"))
print(f"status {run.returncode}")
if max_rss and rss > max_rss:
    print(f"peak memory {rss} KB, more than {max_rss} KB")
PY
)"
expect_output "status 1"
expect_output "tavrimusic: error: - is too large: more than 4000000 bytes of song text."
expect_no_output "peak memory"
[ -z "$(ls -A "$WORK/out")" ] || fail "standard input wrote $(ls -A "$WORK/out")"

# The HTML sheet of a song at the limit (larger than 16 MB) reads back into the same notes.
rm -rf "$WORK/out" && mkdir -p "$WORK/out/back"
one_shot --to html,grid --out "$WORK/out" "$WORK/limit.txt"
expect_status 0
[ "$(stat -c %s "$WORK/out/__Big.html")" -gt $((16 * 1024 * 1024)) ] || fail "a small sheet"
one_shot --to grid --out "$WORK/out/back" "$WORK/out/__Big.html"
expect_status 0
expect_same "$WORK/out/__Big_tavriABC15.txt" "$WORK/out/back/__Big_tavriABC15.txt"
