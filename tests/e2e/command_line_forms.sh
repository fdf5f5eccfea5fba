# The one-shot command line as users write it, and the messages it answers with:
# - options and songs in any order, "--option value" and "--option=value" alike, --in_dir
#   naming the folder of the songs; the files written listed relative to the current folder;
# - plain reasons for refused values and songs, in the user's language, each naming its song;
# - a known language in another country's form taken without a warning;
# - the messages of one song together under -j, warnings of a format only when it is written;
# - a batch greets once and its closing line names nothing that does not exist.
source "$(dirname "$0")/lib/common.bash" "$1"

# one_shot with the environment $1 (VAR=value, or empty) for the program alone.
one_shot_in() {
  local environment="$1"
  shift
  STATUS=0
  # shellcheck disable=SC2086 # empty: no variable
  (cd "$WORK" && env $environment "$PROGRAM" "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr") ||
    STATUS=$?
  OUTPUT="$(cat "$WORK/stderr")"
}

cd "$WORK"
mkdir -p sheets songs a_folder
printf 'C4 D4 E4 F4\n' >song.txt
printf 'C4 E4 G4\n' >songs/tune.txt
printf '# only words here\n# and more words\n' >lyrics.txt

# Each case: expected status | environment (VAR=value, or -) | text stderr must hold (or -) |
# text stdout must hold (or -) | the arguments.
cases=(
  "0|-|-|sheets/|--to html --out_dir sheets song.txt"
  "0|-|-|sheets/|--out_dir=sheets --to html song.txt"
  "0|-|-|new/made/|--to html --out_dir new/made song.txt"
  "0|-|-|sheets/|song.txt --to=html --out sheets"
  "0|-|-|sheets/|--to html --in_dir songs --out sheets tune.txt"
  "0|-|-|sheets/|--in_dir=songs --to html --out=sheets tune.txt"
  "2|-|tavrimusic: error: -j takes 1 or more|-|-j 0 song.txt"
  "2|-|tavrimusic: error: --bpm takes 12 to 1200|-|--bpm 5 song.txt"
  "2|-|tavrimusic: error: --max-notes takes 1 or more|-|--max-notes 0 song.txt"
  "2|-|--layout is for --platform playstation, --platform switch|-|--layout ps2 song.txt"
  "2|-|tavrimusic: error: --to cannot be 'htm': choose among html,|-|--to htm song.txt"
  "2|-|tavrimusic: error: nowhere does not exist|-|--in_dir nowhere song.txt"
  "2|LC_ALL=fr_FR.UTF-8|tavrimusic : erreur : --bpm prend une valeur de 12 à 1200|-|--bpm 5 song.txt"
  "1|-|tavrimusic: error: a_folder: is a folder, not a song file|-|--to html a_folder"
  "1|-|tavrimusic: error: lyrics.txt: holds no notes, only lyrics|-|--to html lyrics.txt"
  "1|-|tavrimusic: error: nosuch.txt: no such file|sheets/|--to html --out sheets nosuch.txt song.txt"
  "1|LC_ALL=fr_FR.UTF-8|tavrimusic : erreur : nosuch.txt: fichier introuvable|-|nosuch.txt"
  "1|LC_ALL=vi_VN.UTF-8|tavrimusic: lỗi: nosuch.txt: không có tệp này|-|nosuch.txt"
  "1|LC_ALL=zh_CN.UTF-8|tavrimusic：错误：nosuch.txt: 没有这个文件|-|nosuch.txt"
  "1|LC_ALL=fr_CA.UTF-8|tavrimusic : erreur : nosuch.txt: fichier introuvable|-|nosuch.txt"
)
for case in "${cases[@]}"; do
  IFS='|' read -r status environment message written args <<<"$case"
  environment="${environment/#-/}"
  # shellcheck disable=SC2086 # the arguments are split as a shell would
  one_shot_in "$environment" $args
  context="tavrimusic $args ${environment:+($environment)}"
  [ "$STATUS" -eq "$status" ] || fail "$context: exit status $STATUS, expected $status"
  [ "$message" = - ] || expect_output "$message"
  # Every message is in the user's language: no English fallback, no locale warning.
  expect_no_output "locale"
  if [ "$written" != - ]; then
    grep -q "$written" "$WORK/stdout" || fail "$context: stdout lacks $written: $(cat "$WORK/stdout")"
  fi
done

# The language of messages is unknown: English, and one warning saying so.
one_shot_in LC_ALL=de_DE.UTF-8 nosuch.txt
expect_count 1 "locale 'de_DE' not found"
expect_output "tavrimusic: error: nosuch.txt: no such file"

# The Jianpu sheet's warnings come with the Jianpu sheet only, each naming its song, and the
# messages of one song stay together when songs are converted at once.
for i in 1 2 3 4 5 6; do printf '1 2 3 5 6\n' >"songs/j$i.txt"; done
one_shot --notation jianpu --to html --out sheets songs/j1.txt
expect_status 0
expect_no_output "Jianpu"
one_shot -j 3 --notation jianpu --to jianpu --out sheets songs/j{1,2,3,4,5,6}.txt
expect_status 0
for i in 1 2 3 4 5 6; do expect_count 2 "tavrimusic: warning: songs/j$i.txt: "; done
# Runs of lines of the same song: one run per song.
runs="$(sed -n 's/^tavrimusic: warning: \([^:]*\): .*/\1/p' "$WORK/stderr" | uniq | wc -l)"
[ "$runs" -eq 6 ] || fail "the messages of the songs are mixed ($runs runs for 6 songs)"

# A batch of two songs greets once, closes with what exists, and tells where each file went as
# the user would type it: from the current folder, else from the home folder.
cp "$SOURCE_DIR/examples/batch/english_first_light.yaml" "$SOURCE_DIR/examples/batch/grid_morning_bell.yaml" \
  "$WORK/batch/"
mkdir -p "$WORK/project/sheets"
batch_from_project() {
  STATUS=0
  OUTPUT="$(cd "$WORK/project" && "$PROGRAM" -b --batch_dir ../batch --in_dir "$SOURCE_DIR/examples/songs" "$@" </dev/null 2>&1)" ||
    STATUS=$?
}
batch_from_project --out_dir sheets
expect_status 0
expect_count 1 "Welcome to tavrimusic!"
expect_no_output "chat bot"
expect_no_output "web site"
expect_output "was saved as sheets/tavrimusic_examples__First_Light.html"
batch_from_project
expect_status 0
expect_output "was saved as ~/tavrimusic/songs_out/tavrimusic_examples__First_Light.html"
