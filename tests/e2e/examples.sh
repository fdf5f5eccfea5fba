# The README's batch example: the example songs and their answer files run through in one
# batch, each song written in every format the build offers, in each language of the program.
source "$(dirname "$0")/lib/common.bash" "$1"

for language in en_US fr_FR vi_VN zh_HANS; do
  out="$WORK/out/$language"
  mkdir -p "$out"
  STATUS=0
  OUTPUT="$(cd "$WORK" && env -u LC_ALL LANG="$language.UTF-8" "$PROGRAM" -b \
    --batch_dir "$SOURCE_DIR/examples/batch" --in_dir "$SOURCE_DIR/examples/songs" \
    --out_dir "$out" </dev/null 2>&1)" || STATUS=$?
  expect_status 0
  expect_no_output "error:"
  for title in Morning_Bell Harbour First_Light Campfire River Lanterns Hills Ferry_at_Dusk; do
    expect_file "$out/tavrimusic_examples__${title}_tavriABC15.txt"
  done
done
