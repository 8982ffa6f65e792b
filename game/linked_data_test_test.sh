#!/usr/bin/env bash
# linked_data_test.sh on a small program and data tree: it fails on every way
# a test can change the data behind the links it was given, and on a test
# that fails; it passes a test that writes only into folders of its own or
# reads the data.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/data/Vask/bin#" "$work/build/data/Audio/Pell"
printf 'tables' >"$work/build/data/Vask/bin#/CARD_Prop.bin"
printf 'sound' >"$work/build/data/Audio/Pell/se.wav"
printf '\x10' >"$work/build/data/Region.dat"
printf '#!/bin/sh\n' >"$work/build/zantri"
chmod +x "$work/build/zantri"
failures=0
# case NAME EXPECTED(pass|fail) SCRIPT: the script is the test, given the program's path as $1.
case_of() {
  local name="$1" expected="$2" script="$3" got
  printf '#!/usr/bin/env bash\nset -u\ndata="$(dirname "$1")/data"\n%s\n' "$script" >"$work/t.sh"
  chmod +x "$work/t.sh"
  if "$here/linked_data_test.sh" "$work/build/zantri" "$work/t.sh" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" = "$expected" ]; then
    echo "ok: $name: $got"
  else
    echo "FAIL: $name: expected $expected, got $got: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}
# Planted faults.
case_of "a file emptied through the links" fail ': >"$data/Vask/bin#/CARD_Prop.bin"'
case_of "random bytes of the same size" fail 'printf "TABLES" >"$data/Vask/bin#/CARD_Prop.bin"'
case_of "a file deleted" fail 'rm "$data/Audio/Pell/se.wav"'
case_of "a file added" fail 'printf x >"$data/Vask/bin#/extra.bin"'
case_of "a file replaced by a link" fail 'f="$data/Vask/bin#/CARD_Prop.bin"; rm "$f"; ln -s /dev/null "$f"'
case_of "a copy made the old way, through a linked folder" fail \
  'cp -as "$data" "$(dirname "$1")/copy"; f="$(dirname "$1")/copy/Vask/bin#/CARD_Prop.bin"
   cp --remove-destination "$(readlink -f "$f")" "$f" 2>/dev/null; : >"$f"'
case_of "a test that fails" fail 'exit 3'
# Controls.
case_of "a test that only reads" pass 'cat "$data/Vask/bin#/CARD_Prop.bin" >/dev/null'
case_of "a real copy, changed in the test's own folder" pass \
  'own="$(mktemp -d)"; cp -rL "$data" "$own/data"; : >"$own/data/Vask/bin#/CARD_Prop.bin"; rm -rf "$own"'
case_of "a file of its own beside the program" pass ': >"$(dirname "$1")/settings"'
case_of "a link of the data folder taken away" pass 'rm "$data/Region.dat"'
[ "$failures" -eq 0 ]
