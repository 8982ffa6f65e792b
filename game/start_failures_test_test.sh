#!/usr/bin/env bash
# start_failures_test.sh's cases of a data folder told first and alone, run
# on a program that stands in for the game: it fails on every way a start
# can get the saves wrong or the words out of order, and passes a program
# that does as the game must. The stand-in starts as the game does where its
# data is there (it writes the progress and the deck, then runs until a stop
# request, after which it ends with status 0), and where it is not it says
# so first, shows its fatal box and ends with status 1; FAULT plants a fault.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$here/../cmake/planted_rows.sh"
mkdir -p "$work/game/data/Vask"
cat >"$work/game/zantri" <<'GAME'
#!/usr/bin/env bash
common="$XDG_DATA_HOME/zantri-morvane/Zantri! Morvane Common"
data="${ZANTRI_DATA_DIR:-$(cd "$(dirname "$0")" && pwd)/data}"
if [ ! -d "$data/Vask" ]; then
  case "$FAULT" in
    later-start-deletes) rm -f "$common/system.dat" "$common/deck.vdc" ;;
    later-start-rewrites) echo "another deck" >"$common/deck.vdc" ;;
    deck-told-first) echo "deck: $common/deck.vdc: cannot be read" >&2 ;;
  esac
  echo "data: $data/Vask: the data folder is missing" >&2
  echo "Fatal Error! A part of the game's data is missing." >&2
  exit 1
fi
if [ "$FAULT" != first-start-writes-nothing ]; then
  mkdir -p "$common"
  echo "progress" >"$common/system.dat"
  echo "deck" >"$common/deck.vdc"
fi
if [ "$FAULT" = first-start-fails-at-stop ]; then trap 'exit 3' TERM; else trap 'exit 0' TERM; fi
while :; do sleep 0.1; done
GAME
chmod +x "$work/game/zantri"
# case_of NAME EXPECTED(pass|fail) FAULT
case_of() {
  local name="$1" expected="$2" got
  if FAULT="$3" ZANTRI_START_FAILURE_CASES=alone ZANTRI_SMOKE_WAIT=5 \
    "$here/start_failures_test.sh" "$work/game/zantri" >"$work/out" 2>&1; then
    got=pass
  else
    got=fail
  fi
  if [ "$got" = "$expected" ]; then
    echo "ok: $name: $got"
  else
    echo "FAIL: $name: expected $expected, got $got: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}
# Planted faults.
case_of "the first start writes no saves" fail first-start-writes-nothing
case_of "a later start deletes the saves" fail later-start-deletes
case_of "a later start writes another deck" fail later-start-rewrites
case_of "the first start ends with a failure at the stop request" fail first-start-fails-at-stop
case_of "a word on the deck before the data folder" fail deck-told-first
# Control.
case_of "a start as the game's" pass none

# The cases of damaged data, on the stand-in, which sees no damage and runs
# until it is stopped: every case fails, each when its wait runs out, and
# the check still ends within its time with each case's verdict (14: the 13
# cases of damaged data and the whole tree's).
for file in "bin#/CARD_Prop.bin" "bin#/CARD_NameENG.bin" "bin#/CARD_IndxENG.bin" "bin#/CARD_NameSPA.bin" \
  y/title/title.txt y/title/level_up_e.zga; do
  mkdir -p "$(dirname "$work/game/data/Vask/$file")"
  echo "a table" >"$work/game/data/Vask/$file"
done
cases_told() {
  FAULT=none ZANTRI_START_FAILURE_CASES=damaged "$here/start_failures_test.sh" "$work/game/zantri"
}
row "damage unseen: each case told, within the check's time" pass told_within 20 5 14 cases_told
[ "$failures" -eq 0 ]
