# The PDF booklet of the one-shot mode, read back with the poppler tools:
# - a song of three PNG pages gives a PDF of three pages of the PNG pages' shape;
# - a page drawn from the PDF is not blank, its text can be extracted and its font is embedded;
# - a gamepad booklet in the dark theme, and a booklet alone, are written too.
source "$(dirname "$0")/lib/common.bash" "$1"

for tool in pdfinfo pdftoppm pdftotext pdffonts; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian package poppler-utils)"
done

# Sixteen lines of ten harps fill three 16/9 pages.
for _ in $(seq 16); do echo "A1 B2 C3 A4 B5 C1 A2 B3 C4 A5"; done >"$WORK/long.txt"
run_program --to png --to pdf --notation tavri --title "Booklet Tune" --out "$WORK/out" \
  "$WORK/long.txt"
expect_status 0
pdf="$WORK/out/__Booklet_Tune.pdf"
expect_file "$pdf"
pngs="$(ls "$WORK"/out/*.png | wc -l)"
[ "$pngs" -eq 3 ] || fail "expected 3 PNG pages, got $pngs"

info="$(pdfinfo "$pdf")"
grep -q '^Pages: *3$' <<<"$info" || fail "not three pages: $info"
grep -q '^Page size: *1000.12 x 562.5 pts' <<<"$info" || fail "not a 16/9 page: $info"
grep -q '^Title: *Booklet Tune$' <<<"$info" || fail "no title: $info"

# The share of pixels that are not white on a page drawn at 24 dpi, in thousandths.
ink() {
  pdftoppm -f "$2" -l "$2" -r 24 -gray "$1" >"$WORK/page.pgm"
  python3 - "$WORK/page.pgm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# A binary PGM: "P5", width, height, maximum, then one byte per pixel.
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4][-width * height:]
print(sum(1 for p in pixels if p < 250) * 1000 // len(pixels))
PY
}
for page in 1 3; do
  [ "$(ink "$pdf" "$page")" -ge 20 ] || fail "page $page of the booklet is blank"
done

text="$(pdftotext "$pdf" -)"
grep -q "Booklet Tune" <<<"$text" || fail "the title cannot be extracted: $text"
grep -q "Booklet Tune (page 3)" <<<"$text" || fail "the third page's header is missing: $text"
grep -q "NotoSansCJKjp-Bold.* yes *yes *yes" <<<"$(pdffonts "$pdf")" ||
  fail "the font is not embedded: $(pdffonts "$pdf")"

# A booklet alone, of a gamepad sheet in the dark theme on A4 pages.
run_program --to pdf --platform switch --theme dark --aspect a4 --title Dark --out "$WORK/dark" \
  "$SOURCE_DIR/examples/songs/grid_morning_bell.txt"
expect_status 0
[ "$(ls "$WORK/dark")" = "__Dark.pdf" ] || fail "expected __Dark.pdf alone: $(ls "$WORK/dark")"
info="$(pdfinfo "$WORK/dark/__Dark.pdf")"
grep -q '^Pages: *1$' <<<"$info" || fail "not one page: $info"
grep -q '^Page size: *595.276 x 841.89 pts (A4)' <<<"$info" || fail "not an A4 page: $info"
[ "$(ink "$WORK/dark/__Dark.pdf" 1)" -ge 900 ] || fail "the dark page is not dark"
