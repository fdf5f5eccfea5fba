# One-shot runs on four threads over every example song in every format, the PDF booklet
# included, on the touch grid and on a gamepad: they write the same files as one thread.
# scripts/test.sh runs this test on a ThreadSanitizer build of the program too, where any data
# race between the threads fails it.
source "$(dirname "$0")/lib/common.bash" "$1"

# A one-shot run that also fails on any report of a data race.
one_shot_checked() {
  one_shot "$@"
  expect_no_output "ThreadSanitizer"
}

# The creation stamps of HTML and PDF files are the one part of a sheet that differs from run
# to run.
drop_stamps() {
  find "$1" -name '*.html' -exec sed -i 's/\(name="date.created" content="\)[^"]*"/\1"/' {} +
  find "$1" -name '*.pdf' -exec sed -i 's/\(\/CreationDate (\)[^)]*)/\1)/' {} +
}

songs=("$SOURCE_DIR"/examples/songs/*)
looks=("--theme light" "--theme dark --platform switch")
# On a ThreadSanitizer build the runs on one thread, which it has nothing to check in, are
# left out: they would double the time of the slowest test run.
jobs_list=(4 1)
if linked_with_sanitizer tsan; then jobs_list=(4); fi
for look in "${looks[@]}"; do
  name="$(tr -c 'a-z\n' _ <<<"$look")"
  for jobs in "${jobs_list[@]}"; do
    # shellcheck disable=SC2086
    one_shot_checked -j "$jobs" --to all,pdf $look --out "$WORK/$name/$jobs" "${songs[@]}"
    expect_status 0
    [ "$(find "$WORK/$name/$jobs" -name '*.pdf' | wc -l)" -eq "${#songs[@]}" ] ||
      fail "$look -j $jobs: not one PDF booklet per song"
    drop_stamps "$WORK/$name/$jobs"
  done
  if [ -d "$WORK/$name/1" ]; then
    diff -r "$WORK/$name/1" "$WORK/$name/4" >&2 || fail "$look: -j 4 differs from -j 1"
  fi
done
