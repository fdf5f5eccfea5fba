# A song longer than the page limit: its SVG and PNG pages stop at --pages (15 by default)
# between two lines, the last page says that the song goes on and how many lines are missing,
# one warning per format names the song and the lines drawn, and the PDF booklet holds the
# whole song. --pages 0 lifts the limit.
source "$(dirname "$0")/lib/common.bash" "$1"

# 320 lines: headings, harp lines and lyrics.
{
  echo '#$Title: Long Road'
  for verse in $(seq 1 40); do
    echo "--- Verse $verse"
    echo "A1 B2 C3 . A5 B4 C1 A2"
    echo "#walking down the long road, verse $verse"
    echo "B1-B2-B3 C1*2 A1C3 B5"
    echo "#and the road goes on and on"
    echo "C5 . B5 B4 A3 A1"
    echo "#under lanterns (and stars)"
    echo "A1 A2 A3 A4 A5 B1 B2"
  done
} >"$WORK/long.txt"

one_shot --to svg,png --pages 3 --out "$WORK/cut" long.txt
expect_status 0
[ "$(ls "$WORK/cut"/*.svg | wc -l)" -eq 3 ] || fail "SVG pages: $(ls "$WORK/cut")"
[ "$(ls "$WORK/cut"/*.png | wc -l)" -eq 3 ] || fail "PNG pages: $(ls "$WORK/cut")"
expect_count 2 "tavrimusic: warning:"
expect_count 1 "long.txt: the SVG sheet was cut at the page limit (3)"
expect_count 1 "long.txt: the PNG sheet was cut at the page limit (3)"
expect_output "The PDF booklet and the HTML sheet hold the whole song."
read -r drawn total < <(sed -n 's/.*the SVG sheet was cut .*its pages hold \([0-9]*\) of the song.s \([0-9]*\) lines.*/\1 \2/p' "$WORK/stderr")
[ "$total" -eq 320 ] || fail "the song has $total lines, not 320"
[ "$drawn" -gt 0 ] && [ "$drawn" -lt "$total" ] || fail "$drawn of $total lines drawn"
# The last page tells how many lines are missing, which are those the warning counts; it ends
# with a whole line: the last line drawn is line drawn-1 (lines are counted from 0), whole.
last="$WORK/cut/__Long_Road2.svg"
grep -qF "The song goes on: $((total - drawn)) more lines are not drawn on these pages." "$last" ||
  fail "the last SVG page does not say what is missing"
grep -q "id=\"line-$((drawn - 1))\"" "$last" || fail "line $((drawn - 1)) is not on the last page"
if grep -q "id=\"line-$drawn\"\|class=\"line-$drawn-" "$last"; then
  fail "line $drawn is on the last page, partly"
fi
python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' "$last" ||
  fail "the last SVG page is not well-formed"
# The pages before it carry no such note.
if grep -q "The song goes on" "$WORK/cut/__Long_Road1.svg"; then fail "page 2 has the note"; fi

# In French, the note is French.
one_shot --to svg --pages 1 --locale fr_FR --out "$WORK/fr" long.txt
expect_status 0
grep -q "La chanson continue" "$WORK/fr/__Long_Road.svg" || fail "no French note"

# No limit: every page, no warning, no note.
one_shot --to svg --pages 0 --out "$WORK/whole" long.txt
expect_status 0
[ "$(ls "$WORK/whole" | wc -l)" -gt 15 ] || fail "--pages 0 wrote $(ls "$WORK/whole" | wc -l) pages"
expect_no_output "WARNING"
if grep -l "The song goes on" "$WORK/whole"/*.svg; then fail "a page of the whole song has the note"; fi

# The default limit is 15, and the booklet is never cut.
one_shot --to svg,pdf --out "$WORK/default" long.txt
expect_status 0
[ "$(ls "$WORK/default"/*.svg | wc -l)" -eq 15 ] || fail "default: $(ls "$WORK/default" | wc -l) pages"
expect_count 1 "the SVG sheet was cut at the page limit (15)"
if command -v pdfinfo >/dev/null; then
  pages="$(pdfinfo "$WORK/default/__Long_Road.pdf" | sed -n 's/^Pages: *//p')"
  [ "$pages" -gt 15 ] || fail "the booklet has $pages pages"
fi

one_shot --to svg --pages -1 --out "$WORK/bad" long.txt
expect_status 2
