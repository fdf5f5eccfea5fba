# Quick runs on the sheets, as a player reads them: every press of a run is numbered, a key
# pressed twice shows both its numbers, runs longer than six are numbered right, and gamepad
# sheets keep the run's order.
# - touch grid: the HTML and SVG sheets write each label; the PDF booklet (drawn by the PNG
#   code) holds them as text;
# - gamepad: the HTML sheet lists the buttons of a run in the order played, one column each.
source "$(dirname "$0")/lib/common.bash" "$1"

command -v pdftotext >/dev/null || fail "pdftotext is missing (Debian package poppler-utils)"

# A1-B1-A1-B1, a run of 7, one of 10 and one of 16 (the sixteenth presses A1 again).
cat >"$WORK/runs.txt" <<'EOF'
A1-B1-A1-B1
A1-A2-A3-A4-A5-B1-B2
A1-A2-A3-A4-A5-B1-B2-B3-B4-B5
A1-A2-A3-A4-A5-B1-B2-B3-B4-B5-C1-C2-C3-C4-C5-A1
EOF
run_program --to html,svg,pdf --notation tavri --title Runs --out "$WORK/touch" "$WORK/runs.txt"
expect_status 0

# The labels of a sheet (the text of the number elements, cut into pieces), one a line, in order.
labels() {
  python3 - "$1" <<'PY'
import re, sys
page = open(sys.argv[1], encoding="utf-8").read()
for label in re.findall(r'<text class="qn"[^>]*>(.*?)</text>', page):
    print(re.sub(r"<[^>]*>", "", label))
PY
}
expected="1·3
2·4
1
2
3
4
5
6
7
1
2
3
4
5
6
7
8
9
10
1·16
2
3
4
5
6
7
8
9
10
11
12
13
14
15"
# Labels go key by key, row by row, inside each instrument.
[ "$(labels "$WORK/touch/__Runs.html")" = "$expected" ] ||
  fail "HTML labels: $(labels "$WORK/touch/__Runs.html" | tr '\n' ' ')"
[ "$(labels "$WORK/touch/__Runs.svg")" = "$expected" ] ||
  fail "SVG labels: $(labels "$WORK/touch/__Runs.svg" | tr '\n' ' ')"
text="$(pdftotext "$WORK/touch/__Runs.pdf" -)"
for label in "1·3" "2·4" "1·16" 7 10 15; do
  grep -qxF -- "$label" <<<"$(tr ' ' '\n' <<<"$text")" || fail "no $label in the booklet: $text"
done

# The same song on a Switch sheet: A1-B1-A1-B1 is ZL, then B1's button, ZL, B1's button again.
run_program --to html --notation tavri --platform switch --title Pad --out "$WORK/pad" \
  "$WORK/runs.txt"
expect_status 0
first="$(grep -o '<div class="instr gp[^>]*>.*' "$WORK/pad/__Pad.html" | head -1 |
  sed 's/<\/div>.*//' | grep -o '<sw[A-Z]*' | tr -d '<' | tr '\n' ' ')"
read -r -a buttons <<<"$first"
[ "${#buttons[@]}" -eq 4 ] && [ "${buttons[0]}" = "${buttons[2]}" ] &&
  [ "${buttons[1]}" = "${buttons[3]}" ] && [ "${buttons[0]}" != "${buttons[1]}" ] ||
  fail "the trill is not in the order played: $first"
grep -q 'class="instr gp grid116" id="instr-3" style="--tv-frames:16"' "$WORK/pad/__Pad.html" ||
  fail "the run of 16 is not sixteen columns"
