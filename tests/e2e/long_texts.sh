# Texts far wider than a page: a lyric and a heading of 2,400 characters and a long title wrap
# on the PNG pages and in the PDF booklet, every format is written and no page is wider than
# the page size. And a format that cannot be written does not keep the song's other formats
# from being written: the failure names the song and the file, and the run ends with status 1.
source "$(dirname "$0")/lib/common.bash" "$1"

words="$(python3 -c 'print(" ".join(["singing", "along", "the", "river"] * 120)[:2400])')"
{
  echo "#\$Title: A river ${words:0:300}"
  echo "A1 B2 C3 . A5 B4"
  echo "#$words"
  echo "B1 B2 B3"
  echo "# ## $words"
  echo "--- ## A heading that goes on long enough to need a second line on a narrow page"
  echo "C1 C2 C3"
} >"$WORK/long.txt"

# The widths of the PNG files named on standard input, one a line.
png_widths() {
  python3 -c '
import struct, sys
for name in sys.stdin.read().split():
    with open(name, "rb") as png:
        print(struct.unpack(">I", png.read(24)[16:20])[0])'
}

for aspect in widescreen:2667 a4:1061 vertpanel:750; do
  name="${aspect%%:*}"
  width="${aspect##*:}"
  one_shot --to all --notation tavri --aspect "$name" --out "$WORK/$name" long.txt
  expect_status 0
  expect_no_output "error:"
  for suffix in .html .svg .mid .json.txt _tavriABC15.txt .pdf; do
    ls "$WORK/$name"/*"$suffix" >/dev/null 2>&1 || fail "$name: no $suffix file"
  done
  ls "$WORK/$name"/*.png >"$WORK/pngs" || fail "$name: no PNG page"
  [ "$(png_widths <"$WORK/pngs" | sort -u)" = "$width" ] ||
    fail "$name: PNG pages $(png_widths <"$WORK/pngs" | sort -u | tr '\n' ' ')wide, not $width"
done
# The booklet holds the wrapped lyric as text, line after line.
if command -v pdftotext >/dev/null; then
  pdftotext "$WORK/a4"/*.pdf "$WORK/booklet.txt"
  [ "$(grep -c 'singing along the river' "$WORK/booklet.txt")" -ge 10 ] ||
    fail "the booklet does not hold the wrapped lyric"
fi

# A folder in place of the MIDI file: MIDI fails, the formats before and after it are written.
mkdir -p "$WORK/blocked/__Short.mid"
chmod 555 "$WORK/blocked/__Short.mid"
printf 'A1 B2 C3\n#a short song\n' >"$WORK/short.txt"
one_shot --to html,midi,grid,pdf --title Short --out "$WORK/blocked" short.txt
chmod 755 "$WORK/blocked/__Short.mid"
expect_status 1
expect_count 1 "tavrimusic: error:"
expect_output "tavrimusic: error: short.txt: Could not write the file: blocked/__Short.mid: Is a directory"
for file in __Short.html __Short_tavriABC15.txt __Short.pdf; do
  expect_file "$WORK/blocked/$file"
done
[ -d "$WORK/blocked/__Short.mid" ] || fail "the folder in the MIDI file's place was replaced"
expect_same <(printf "$WORK/blocked/%s\n" __Short.html __Short_tavriABC15.txt __Short.pdf) \
  "$WORK/stdout"
