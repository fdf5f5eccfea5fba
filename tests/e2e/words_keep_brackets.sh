# Lyrics, headings, rules, layer marks and metadata keep their brackets, parentheses and braces
# in every format; among notes, brackets still group a chord.
source "$(dirname "$0")/lib/common.bash" "$1"

mkdir -p "$WORK/songs"
cat >"$WORK/songs/brackets.txt" <<'SONG'
#$Title: Oh (oh) yeah
#$Artist: The [Round] Band
## Verse {one}
--- Chorus (x2)
[A1 C3] B2
#Oh (oh) yeah! [la] {la}
== Layer (b)
A2
SONG
# The same song with the brackets taken out, drawn under the same names.
sed -e 's/[][(){}]//g' "$WORK/songs/brackets.txt" >"$WORK/songs/plain.txt"

one_shot() {
  STATUS=0
  OUTPUT="$(cd "$WORK" && "$PROGRAM" --notation tavri "$@" 2>&1)" || STATUS=$?
}

# The one file of the output folder whose name ends as given (file names are not checked here).
only_file() {
  local files=("$WORK/out"/*"$1")
  [ "${#files[@]}" -eq 1 ] && [ -f "${files[0]}" ] || fail "not one file *$1 in the output"
  echo "${files[0]}"
}

one_shot --to all --out "$WORK/out" "$WORK/songs/brackets.txt"
expect_status 0
expect_no_output "could not be read"

# Text transcriptions: the lines as written (the heading's level and the rule's code kept).
for suffix in tavriABC15 english jianpu doremi; do
  file="$(only_file "_$suffix.txt")"
  for line in '#$Title: Oh (oh) yeah' '#$Original artist: The [Round] Band' \
              '## Verse {one}' '--Chorus (x2)' '#Oh (oh) yeah! [la] {la}' '==Layer (b)'; do
    grep -qxF -- "$line" "$file" || fail "$suffix transcription lacks the line: $line"
  done
done
# The bracketed chord is still one chord.
grep -qxF 'A1C3 B2' "$(only_file _tavriABC15.txt)" || fail "the bracketed chord was not joined"

# HTML and SVG hold the texts whole (brackets need no escaping there).
for file in "$(only_file .html)" "$(only_file .svg)"; do
  for text in 'Oh (oh) yeah! [la] {la}' 'Verse {one}' 'Chorus (x2)' 'Layer (b)'; do
    grep -qF -- "$text" "$file" || fail "$(basename "$file") lacks: $text"
  done
done
grep -qF '<title>Oh (oh) yeah' "$(only_file .html)" || fail "the HTML page lacks the title"

# JSON names its layer after the mark, escaped as JSON.
python3 - "$(only_file .json.txt)" <<'PY' || fail "the JSON recording lost the layer name's brackets"
import json, sys
text = json.dumps(json.load(open(sys.argv[1], encoding="utf-8")), ensure_ascii=False)
sys.exit(0 if "Layer (b)" in text else 1)
PY

# The PDF booklet draws the texts with their brackets.
pdftotext "$(only_file .pdf)" "$WORK/booklet.txt"
for text in 'Oh (oh) yeah! [la] {la}' 'Chorus (x2)'; do
  grep -qF -- "$text" "$WORK/booklet.txt" || fail "the PDF booklet lacks: $text"
done

# PNG pages are pictures: drawn with and without the brackets under the same names, they
# must not all be the same.
one_shot --to png --title Same --artist Same --out "$WORK/with" "$WORK/songs/brackets.txt"
expect_status 0
one_shot --to png --title Same --artist Same --out "$WORK/without" "$WORK/songs/plain.txt"
expect_status 0
[ "$(ls "$WORK/with")" = "$(ls "$WORK/without")" ] || fail "the PNG pages are named differently"
differs=no
for page in "$WORK/with"/*.png; do
  cmp -s "$page" "$WORK/without/$(basename "$page")" || differs=yes
done
[ "$differs" = yes ] || fail "the PNG pages are drawn the same without the brackets"
