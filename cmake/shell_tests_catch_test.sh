#!/usr/bin/env bash
# The suite's shell checks fail when the program they check does wrong: each
# runs here on a small program that stands in for the real one, once with a
# fault planted (it must fail) and once doing right (it must pass). The
# checks with tables of their own are checked beside them
# (start_failures_test_test.sh, linked_data_test_test.sh,
# data_tree_check_test.sh, the planted cards of add_a_card_test.sh), and
# those that drive a program on an X server in x_checks_catch_test.sh; the
# stand-ins of the desktop's dialog programs that the box checks put first on
# the game's PATH are checked here, and the checks of scripts of the tree's
# own (the wait for the package manager, the bench scripts' scratch files
# and click-to-sound reckoning) with a fault planted in a copy of that code.
# (tool_messages_test.sh and table_rows_test.sh plant their faults in
# stand-in tools of their own.)
#   shell_tests_catch_test.sh SOURCE_ROOT
set -u
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Each wait of the checks: a control row must hold on a busy two-core
# machine (a fault row that waits its whole time costs it once).
export ZANTRI_SMOKE_WAIT=15
. "$root/cmake/planted_rows.sh"

# stand_in NAME BODY: a program of that name whose body is BODY (bash).
stand_in() {
  mkdir -p "$work/bin"
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
  echo "$work/bin/$1"
}

# ---- the dialog programs' stand-ins (cmake/check_waits.sh) ------------------
# called PROGRAM: a program run with the stand-ins first on its PATH, which
# calls PROGRAM (or nothing for "none"); passes when no stand-in was called.
called() {
  (
    work="$work/dialogs-$1"
    mkdir -p "$work"
    . "$root/cmake/check_waits.sh"
    stand_in_dialog_programs
    [ "$1" = none ] || PATH="$work/stand-in:$PATH" "$1" --info --text "a box" >/dev/null 2>&1
    ! dialog_programs_called
  )
}
row "a box through zenity" fail called zenity
row "a box through kdialog" fail called kdialog
row "no dialog program" pass called none

# ---- command_line_test.sh ----------------------------------------------------
game_answers() {
  stand_in zantri "
fault=$1"'
case " $* " in
  *" --help "*) for o in -win -16 -24 -32 -nosound -fps -speedy -e -h -duel -autoduel "-replay FILE" -Ljpn -Leng \
      -Lger -Lfra -Lita -Lspa --check-data --help; do
      [ "$fault" = help-without-win ] && [ "$o" = -win ] && continue; echo "  $o  what it does"; done; exit 0 ;;
esac
[ "$fault" = unknown-started ] && exit 0
for a in "$@"; do
  case "$a" in
    -replay) [ "$#" -gt 0 ] && [ "${*: -1}" = -replay ] && { echo "-replay needs a FILE (see --help)" >&2; exit 2; } ;;
    -win) ;;
    *) echo "unknown option $a (see --help)" >&2; exit 2 ;;
  esac
done
exit 0'
}
row "--help without -win" fail "$root/game/command_line_test.sh" "$(game_answers help-without-win)"
row "an unknown option started" fail "$root/game/command_line_test.sh" "$(game_answers unknown-started)"
row "the answers of the game" pass "$root/game/command_line_test.sh" "$(game_answers none)"

# ---- smoke_test.sh headless ---------------------------------------------------
# A game that runs until a stop request and ends with status 0; a second
# copy hands over to the running one and ends at once.
game_runs() {
  stand_in zantri "
fault=$1"'
exec 9>"$XDG_RUNTIME_DIR/running"
if ! flock -n 9; then [ "$fault" = second-stays ] && sleep 600; exit 0; fi
[ "$fault" = ends-early ] && exit 0
if [ "$fault" = fails-at-stop ]; then trap "exit 1" TERM; else trap "exit 0" TERM; fi
while :; do sleep 0.1; done'
}
row "a game that ends early" fail "$root/game/smoke_test.sh" headless "$(game_runs ends-early)"
row "a game that fails at a stop request" fail "$root/game/smoke_test.sh" headless "$(game_runs fails-at-stop)"
row "a second copy that stays" fail "$root/game/smoke_test.sh" headless "$(game_runs second-stays)"
row "a game that runs and stops" pass "$root/game/smoke_test.sh" headless "$(game_runs none)"

# ---- duel_lan_test.sh duel ------------------------------------------------------
# Two machines that play the same duel and print the same line.
duel_lan() {
  stand_in duel_lan "
fault=$1"'
if [ "$1" = --host ]; then
  echo "duel_lan: hosting on port 4321" >&2
  [ "$fault" = host-fails ] && exit 1
  echo "host seed=7 result=win digest=ab"
else
  [ "$fault" = joiner-differs ] && { echo "joiner seed=7 result=win digest=cd"; exit 0; }
  echo "joiner seed=7 result=win digest=ab"
fi'
}
row "a host that fails" fail "$root/tools/duel_sim/duel_lan_test.sh" duel "$(duel_lan host-fails)"
row "machines that differ" fail "$root/tools/duel_sim/duel_lan_test.sh" duel "$(duel_lan joiner-differs)"
row "machines that agree" pass "$root/tools/duel_sim/duel_lan_test.sh" duel "$(duel_lan none)"

# ---- duel_lan_test.sh silent ----------------------------------------------------
# A joiner that beats its heart (a time in a file, put there whole) every
# tenth of a second until the check freezes it; a host whose link breaks
# after three seconds of silence (a busy machine may hold the joiner for
# one), and that ends with status 3.
silent_peer() {
  stand_in duel_lan "
fault=$1
beat=$work/heartbeat-$1"'
now() { local t="${EPOCHREALTIME/./}"; echo "${t#0}"; }
if [ "$1" = --host ]; then
  echo "duel_lan: hosting on port 4321" >&2
  until [ -s "$beat" ]; do sleep 0.05; done
  while :; do
    read -r last <"$beat"
    if [ $(($(now) - ${last:-0})) -gt 3000000 ] && [ "$fault" != waits-for-silent-peer ]; then
      echo "duel_lan: the link broke" >&2
      [ "$fault" = ends-as-a-win ] && exit 0
      exit 3
    fi
    sleep 0.1
  done
else
  echo "duel_lan: connected" >&2
  for _ in $(seq 600); do now >"$beat.new" && mv "$beat.new" "$beat"; sleep 0.1; done
fi'
}
row "a host that waits for a silent peer" fail "$root/tools/duel_sim/duel_lan_test.sh" silent \
  "$(silent_peer waits-for-silent-peer)"
row "a broken link that ends as a win" fail "$root/tools/duel_sim/duel_lan_test.sh" silent "$(silent_peer ends-as-a-win)"
row "a broken link seen" pass "$root/tools/duel_sim/duel_lan_test.sh" silent "$(silent_peer none)"

# ---- checks of code of the tree's own, with a fault planted by an edit ------
# plant FAULT SUBJECT EDIT FILE...: a tree of its own for the fault
# ($work/planted-FAULT) that holds the FILEs (paths from the source root: the
# check and what it sources) and SUBJECT with the sed script EDIT made; an
# edit that changes nothing is a failure of its own. planted FAULT CHECK
# ARGS... runs the copy of CHECK in that tree.
plant() {
  local tree="$work/planted-$1" subject="$2" edit="$3" file
  shift 3
  for file in "$subject" "$@"; do
    mkdir -p "$tree/$(dirname "$file")"
    cp "$root/$file" "$tree/$file"
  done
  sed "$edit" "$root/$subject" >"$tree/$subject"
  if [ -n "$edit" ] && cmp -s "$root/$subject" "$tree/$subject"; then
    echo "FAIL: the fault $1 is planted nowhere: '$edit' changes nothing in $subject" >&2
    failures=$((failures + 1))
  fi
}
planted() { "$work/planted-$1/$2" "${@:3}"; }

# scripts/package-manager-wait_test.sh: the wait for the package manager.
plant_wait() { plant "$1" scripts/package-manager-wait.sh "$2" scripts/package-manager-wait_test.sh cmake/check_waits.sh; }
plant_wait does-not-wait 's/\[ -n "\$holder" \] || break/break/'
plant_wait counts-turns-as-seconds 's/waited=\$((SECONDS - start))/waited=$((${waited:-0} + 1))/'
plant_wait names-no-holder 's/\$holder holds/the package manager holds/'
plant_wait wait-as-it-stands ''
row "a wait that does not wait" fail planted does-not-wait scripts/package-manager-wait_test.sh
row "a wait that counts its turns as seconds" fail planted counts-turns-as-seconds scripts/package-manager-wait_test.sh
row "a wait that names no holder" fail planted names-no-holder scripts/package-manager-wait_test.sh
row "the wait as it stands" pass planted wait-as-it-stands scripts/package-manager-wait_test.sh

# bench/scratch_files_test.sh: where the bench scripts may write.
plant writes-through-a-file-link bench/scratch_files.sh 's/\[ ! -L "\$1" \] && //' bench/scratch_files_test.sh
plant folder-taken-by-its-name bench/scratch_files.sh 's/realpath -e "\$(dirname "\$1")"/dirname "$1"/' \
  bench/scratch_files_test.sh
plant scratch-as-it-stands bench/scratch_files.sh '' bench/scratch_files_test.sh
row "a write through a link to a file" fail planted writes-through-a-file-link bench/scratch_files_test.sh
row "a folder taken by its name, its links and .. not followed" fail \
  planted folder-taken-by-its-name bench/scratch_files_test.sh
row "the scratch files as they stand" pass planted scratch-as-it-stands bench/scratch_files_test.sh

# bench/click_latency_test.sh: the click-to-sound benchmark's reckoning.
plant silent-click-passes bench/click_latency.awk 's/{ silent = silent " " i; continue }/{ continue }/' \
  bench/click_latency_test.sh
plant no-click-passes bench/click_latency.awk 's/if (nc == 0) { print "no click was made"; exit 1 }//' \
  bench/click_latency_test.sh
plant early-sound-passes bench/click_latency.awk 's/if (no > 0 \&\& onsets\[1\] < clicks\[1\])/if (0)/' \
  bench/click_latency_test.sh
plant reckoning-as-it-stands bench/click_latency.awk '' bench/click_latency_test.sh
row "a click without its sound taken" fail planted silent-click-passes bench/click_latency_test.sh
row "a run without a click taken" fail planted no-click-passes bench/click_latency_test.sh
row "a sound before the first click taken" fail planted early-sound-passes bench/click_latency_test.sh
row "the reckoning as it stands" pass planted reckoning-as-it-stands bench/click_latency_test.sh

[ "$failures" -eq 0 ]
