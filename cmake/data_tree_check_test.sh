#!/usr/bin/env bash
# data_tree_check.sh on a small data tree with the build's record of it and a
# log of a ctest run in which one test ran long ago and one runs now: it
# fails on a file changed, emptied or taken away, naming the file and the
# test that ran when it changed (and not the other), and also where there is
# no log; it passes the tree as recorded, and says nothing then.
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
  mkdir -p "$work/data/Vask/y/title" "$work/build/Testing/Temporary"
  printf 'title 1\n' >"$work/data/Vask/y/title/title.txt"
  printf 'picture' >"$work/data/Vask/y/title/back.zga"
  "$@" --record "$work/record.txt" "$work/data" Vask >/dev/null 2>&1 || { echo "FAIL: no record" >&2; exit 1; }
  printf '%s\t%s\n' "$work/record.txt" "$work/witness" >"$work/steps.txt"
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
# Controls.
case_of "the tree as recorded" pass ':' "!data:" "!FAIL"
case_of "a file read and written back as it was" pass 'cp data/Vask/y/title/title.txt t && cp t data/Vask/y/title/title.txt' \
  "!FAIL"
[ "$failures" -eq 0 ]
