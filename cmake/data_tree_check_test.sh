#!/usr/bin/env bash
# data_tree_check.sh on a small data tree with the build's records of it (a
# folder of pictures, the list of the installed files, a sound outside Vask,
# the build's own files beside the tree) and a log of a ctest run in which one
# test ran long ago and one runs now: it fails on a file changed, emptied,
# taken away or added to the folders the build writes into, naming the file
# and the test that ran when it changed (and not the other), and also where
# there is no log; it passes the tree as recorded, and says nothing then.
#   data_tree_check_test.sh GEN_ASSETS...
set -u
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
now() { LC_ALL=C date -d "@$(($(date +%s) + $1))" '+%b %d %H:%M %Z'; }
# A tree, its record, and the log of a run.
fresh() {
  rm -rf "$work/data" "$work/build"
  mkdir -p "$work/data/Vask/y/title" "$work/data/Audio/Pell" "$work/build/Testing/Temporary"
  printf 'title 1\n' >"$work/data/Vask/y/title/title.txt"
  printf 'picture' >"$work/data/Vask/y/title/back.zga"
  printf 'sound' >"$work/data/Audio/Pell/se_ok.wav"
  printf '7 0000000000000001 Vask/y/title/title.txt\n' >"$work/data/Vask/contents.lst"
  printf 'stamp\n' >"$work/data/title.stamp"
  : >"$work/steps.txt"
  local step
  for step in Vask/y/title Vask/contents.lst Audio/Pell/se_ok.wav; do
    "$@" --record "$work/record_${step//\//_}.txt" "$work/data" "$step" >/dev/null 2>&1 ||
      { echo "FAIL: no record" >&2; exit 1; }
    printf '%s\t%s\n' "$work/record_${step//\//_}.txt" "$work/witness_${step//\//_}" >>"$work/steps.txt"
  done
  {
    printf '1/2 Testing: old_reader\n"old_reader" start time: Jan 01 00:00 UTC\nOutput:\n'
    printf '"old_reader" end time: Jan 01 00:01 UTC\n'
    printf '2/2 Testing: damages_the_tree\n"damages_the_tree" start time: %s\nOutput:\n' "$(now -60)"
    printf '"damages_the_tree" end time: %s\n' "$(now 60)"
  } >"$work/build/Testing/Temporary/LastTest.log.tmp"
  # The record's own second has passed: later changes are later than it.
  sleep 1
}
# case_of NAME EXPECTED(pass|fail) CHANGE [WORDS...]: the change made to a
# fresh tree; the check's words must hold each of WORDS.
case_of() {
  local name="$1" expected="$2" change="$3" got words
  shift 3
  fresh "${gen_assets[@]}"
  (cd "$work" && eval "$change")
  if "$here/data_tree_check.sh" "$work/steps.txt" "$work/data" "$work/build" "${gen_assets[@]}" >"$work/out" 2>&1; then
    got=pass
  else
    got=fail
  fi
  local problem=""
  [ "$got" = "$expected" ] || problem="expected $expected, got $got"
  for words in "$@"; do
    case "$words" in
      !*) ! grep -qF -- "${words#!}" "$work/out" || problem="${problem:+$problem; }says \"${words#!}\"" ;;
      *) grep -qF -- "$words" "$work/out" || problem="${problem:+$problem; }does not say \"$words\"" ;;
    esac
  done
  if [ -z "$problem" ]; then
    echo "ok: $name: $got"
  else
    echo "FAIL: $name: $problem: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}
gen_assets=("$@")
# Planted faults.
case_of "a file changed" fail 'printf "title 2\n" >data/Vask/y/title/title.txt' \
  "Vask/y/title/title.txt changed at" "damages_the_tree" "!old_reader" "this run failed"
case_of "a file emptied" fail ': >data/Vask/y/title/back.zga' "Vask/y/title/back.zga" "damages_the_tree"
case_of "a file taken away" fail 'rm data/Vask/y/title/back.zga' "Vask/y/title/back.zga" "damages_the_tree" \
  "!old_reader"
case_of "a file changed, no log of the run" fail \
  'rm build/Testing/Temporary/LastTest.log.tmp; printf "title 2\n" >data/Vask/y/title/title.txt' \
  "Vask/y/title/title.txt changed at" "no log of ctest's run"
case_of "a file added" fail 'printf "planted\n" >data/Vask/y/planted_new_file.txt' \
  "Vask/y/planted_new_file.txt is in no record of the build" "planted_new_file.txt added at" "damages_the_tree" "!old_reader" "this run failed"
case_of "a file added beside a recorded one" fail 'cp data/Vask/y/title/title.txt data/Vask/y/title/title.txt.bak' \
  "Vask/y/title/title.txt.bak is in no record" "damages_the_tree"
case_of "a file added in a folder of its own" fail 'mkdir -p data/Audio/Pell/new && : >data/Audio/Pell/new/planted.wav' \
  "Audio/Pell/new/planted.wav is in no record" "damages_the_tree"
# Controls.
case_of "the tree as recorded" pass ':' "!data:" "!FAIL"
case_of "a file of the build beside the tree" pass 'printf "stamp 2\n" >data/sound.stamp' "!data:" "!FAIL"
case_of "a step that has not run: its files are in no record yet" pass \
  'rm record_Audio_Pell_se_ok.wav.txt && printf "sound 2" >data/Audio/Pell/se_ng.wav' "!data:" "!FAIL"
case_of "a file read and written back as it was" pass 'cp data/Vask/y/title/title.txt t && cp t data/Vask/y/title/title.txt' \
  "!FAIL"
[ "$failures" -eq 0 ]
