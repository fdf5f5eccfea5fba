# Text transcriptions follow the song's key: English writes the pitches of the key, numbers and
# syllables stay degrees of it with its tonic in the header; an English transcription read
# back without questions gives the same keys.
source "$(dirname "$0")/lib/common.bash" "$1"

mkdir -p "$WORK/songs"
printf 'A1 A2 A3 A4 A5 B1 B2 B3 B5-C4\n' >"$WORK/songs/scale.txt"

one_shot() {
  STATUS=0
  OUTPUT="$(cd "$WORK" && "$PROGRAM" "$@" 2>&1)" || STATUS=$?
}

# $1 key, $2 format, $3 the header line naming the tonic ("" for none), $4 the song line.
expect_transcription() {
  local key="$1" format="$2" tonic_line="$3" line="$4" file
  rm -rf "$WORK/out"
  one_shot --notation tavri --key "$key" --to "$format" --title Scale --out "$WORK/out" \
    "$WORK/songs/scale.txt"
  expect_status 0
  file="$(ls "$WORK/out"/*.txt)"
  [ "$(tail -n 1 "$file")" = "$line" ] || fail "$format in $key: $(tail -n 1 "$file")"
  grep -qxF "#\$Musical key: $key" "$file" || fail "$format in $key: the key is not named"
  if grep -qF 'CAUTION' "$file"; then fail "$format in $key: cautions that C was assumed"; fi
  if [ -n "$tonic_line" ]; then
    grep -qxF -- "$tonic_line" "$file" || fail "$format in $key: lacks $tonic_line"
  fi
}

expect_transcription G english "" "G4 A4 B4 C5 D5 E5 F#5 G5 B5-F#6"
expect_transcription Eb english "" "Eb4 F4 G4 Ab4 Bb4 C5 D5 Eb5 G5-D6"
expect_transcription G jianpu '#$1=G' "1 2 3 4 5 6 7 1+ 3+-7+"
expect_transcription G doremi '#$do=G' "do4 re4 mi4 fa4 sol4 la4 si4 do5 mi5-si5"

# Read back with the key and octave chosen for it, the English transcription in G gives the
# keys it was written from.
rm -rf "$WORK/out" "$WORK/back"
one_shot --notation tavri --key G --to english --title Scale --out "$WORK/out" \
  "$WORK/songs/scale.txt"
expect_status 0
one_shot --to grid --out "$WORK/back" "$WORK/out"/*.txt
expect_status 0
expect_no_output "could not be read"
[ "$(tail -n 1 "$WORK/back"/*.txt)" = "$(cat "$WORK/songs/scale.txt")" ] ||
  fail "the English transcription read back as: $(tail -n 1 "$WORK/back"/*.txt)"
