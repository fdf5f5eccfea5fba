# A batch file or preferences file whose aliases expand to gigabytes from 100 kB of text is
# refused as it is read, within a small memory limit: the message names the file and the limit,
# the run ends with status 1 as for any unreadable answer file, and nothing is written.
source "$(dirname "$0")/lib/common.bash" "$1"

# Address space for the whole program, in kilobytes: far below what the expansion would take.
# A sanitized build reserves terabytes of address space up front: it runs without the limit.
MEMORY_LIMIT_KB=150000
if linked_with_sanitizer; then
  MEMORY_LIMIT_KB=unlimited
fi

# $1 the file to write: a 100 kB text, 100 copies of it, 100 copies of those, then answers.
write_bomb() {
  python3 - "$1" <<'PY'
import sys
a1 = ", ".join(["*a0"] * 100)
a2 = ", ".join(["*a1"] * 100)
with open(sys.argv[1], "w") as out:
    out.write(f'a0: &a0 "{"x" * 100_000}"\na1: &a1 [{a1}]\na2: &a2 [{a2}]\n')
    out.write("instrument_type: harp\nsong_title: Bomb\nrender_modes: tavriascii\n")
PY
}

# Runs the program under the memory limit with the given options.
run_limited() {
  STATUS=0
  OUTPUT="$(cd "$WORK" && ulimit -v "$MEMORY_LIMIT_KB" && "$PROGRAM" "$@" </dev/null 2>&1)" ||
    STATUS=$?
}

mkdir -p "$WORK/empty"
# Each case: the file holding the aliases, then the options that make the program read it.
cases=(
  "$WORK/batch/bomb.yaml|--batch_dir $WORK/batch"
  "$WORK/prefs.yaml|--pref_file $WORK/prefs.yaml --batch_dir $WORK/empty"
)
for case in "${cases[@]}"; do
  file="${case%%|*}"
  write_bomb "$file"
  # shellcheck disable=SC2086  # the options are split on purpose
  run_limited -b ${case#*|} --in_dir "$DATA/songs" --out_dir "$WORK/out"
  expect_status 1
  expect_output "tavrimusic: error: $file: too large at line 2: once aliases are expanded it holds more than 1 MB of text"
  expect_no_output "bad_alloc"
  [ -z "$(ls "$WORK/out")" ] || fail "a refused file wrote sheets"
  rm "$file"
done
