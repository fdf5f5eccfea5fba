# The example songs and their answer files run through in one batch, each song written in
# every format the build offers.
source "$(dirname "$0")/lib/common.bash" "$1"

run_program -b --batch_dir "$SOURCE_DIR/examples/batch" --in_dir "$SOURCE_DIR/examples/songs" --out_dir "$WORK/out"
expect_status 0
expect_no_output "ERROR"
for title in Morning_Bell Harbour First_Light Campfire River Lanterns Hills; do
  expect_file "$WORK/out/tavrimusic_examples__${title}_tavriABC15.txt"
done
expect_file "$WORK/out/tavrimusic_examples__Ferry_at_Dusk_tavriABC15.txt"
