# SVG sheets are offered with their questions: the platform, the gamepad layout among several
# and the page shape; the pages are written beside each other and name their song.
source "$(dirname "$0")/lib/common.bash" "$1"

batch_file lantern_road.yaml <<'YAML'
instrument_type: harp
notes_file: lantern_road.txt
musical_notation: tavri
recommended_key:
render_modes: svg
game_platform: playstation
gamepad_layout: ps2
aspect_ratio: square
keep_meta: "yes"
YAML
run_batch
expect_status 0
expect_output "Choose the platform you play on"
expect_output "Choose the page shape of the pictures"
expect_no_output "Enter the tempo of the song"
pages=("$WORK"/out/*.svg)
[ -f "${pages[0]}" ] || fail "no SVG page written: $(ls "$WORK/out")"
for page in "${pages[@]}"; do
  grep -qF 'viewBox="0.00 0.00 750.00 750.00"' "$page" || fail "$page is not a square page"
  grep -qF '<use xlink:href="#ps' "$page" || fail "$page shows no PlayStation button"
done
grep -qF 'class="title">Lantern Road</text>' "${pages[0]}" || fail "the first page lacks the title"
