# Shared by the end-to-end tests: each test runs the built program (given as $1) in a fresh
# home folder, so that the user files root and every default folder start empty.
set -euo pipefail

PROGRAM="$(realpath "$1")"
SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
DATA="$SOURCE_DIR/tests/data/e2e"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tavri_e2e.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home"
export LC_ALL=C.UTF-8
unset LANG LANGUAGE TAVRIMUSIC_API_URL
mkdir -p "$HOME" "$WORK/batch" "$WORK/out"

OUTPUT=""
STATUS=0

# Whether the program is linked with the sanitizer library $1 (asan, tsan; default either): a
# sanitized build reserves terabytes of address space up front and runs slower. ldd's whole
# output is read first: a grep -q that stops reading early would, under pipefail, now and then
# fail the pipe with ldd's broken pipe.
linked_with_sanitizer() {
  local libraries
  libraries="$(ldd "$PROGRAM")"
  [[ "$libraries" =~ lib(${1:-asan|tsan})\.so ]]
}

fail() {
  echo "FAIL: $*" >&2
  echo "----- program output -----" >&2
  echo "$OUTPUT" >&2
  exit 1
}

# Runs the program with the given options, nothing on standard input; keeps its output and status.
run_program() {
  STATUS=0
  OUTPUT="$(cd "$WORK" && "$PROGRAM" "$@" </dev/null 2>&1)" || STATUS=$?
}

# Runs the program in $WORK without questions (one-shot mode): standard input from $STDIN (default
# none), standard output to $WORK/stdout, standard error to $WORK/stderr and kept in OUTPUT.
one_shot() {
  STATUS=0
  (cd "$WORK" && "$PROGRAM" "$@" <"${STDIN:-/dev/null}" >"$WORK/stdout" 2>"$WORK/stderr") ||
    STATUS=$?
  OUTPUT="$(cat "$WORK/stderr")"
}

# Runs a batch over $WORK/batch with songs from $1 (default: the fixture songs) into $WORK/out.
run_batch() {
  local songs="${1:-$DATA/songs}"
  run_program -b --batch_dir "$WORK/batch" --in_dir "$songs" --out_dir "$WORK/out"
}

# Writes a batch file: $1 the file name, standard input its YAML.
batch_file() {
  cat >"$WORK/batch/$1"
}

expect_status() {
  [ "$STATUS" -eq "$1" ] || fail "exit status $STATUS, expected $1"
}

expect_output() {
  grep -qF -- "$1" <<<"$OUTPUT" || fail "output lacks: $1"
}

expect_no_output() {
  if grep -qF -- "$1" <<<"$OUTPUT"; then fail "output has: $1"; fi
}

# Number of lines of the output holding the text.
count_output() {
  grep -cF -- "$1" <<<"$OUTPUT" || true
}

# $1 the number of output lines expected to hold the text $2.
expect_count() {
  [ "$(count_output "$2")" -eq "$1" ] || fail "expected $1 lines with: $2"
}

expect_file() {
  [ -f "$1" ] || fail "missing file $1 (have: $(ls "$(dirname "$1")" 2>/dev/null | tr '\n' ' '))"
}

expect_same() {
  diff -u "$1" "$2" >&2 || fail "$2 differs from $1"
}
