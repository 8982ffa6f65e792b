#!/usr/bin/env bash
# A stop request (SIGTERM to the game) ends the game in order whatever box
# it shows, and the box with it; what the box said is on standard error. One
# row per box the game can show, each brought up as a player meets it:
#   start notice     a damaged progress file, told at the start
#   quit question    Ctrl+Q on the main menu
#   version          Ctrl+I on the main menu
#   full screen      Ctrl+2 where no window manager grants it
#   sound            no sound device the game can open
#   fatal error      the program without its data tree beside it
#   lost at quit     a folder where deck.vdc belongs: told at the start, and
#                    at the quit the stop asks for, the starter deck that
#                    could not be saved (the quit's box must not wait)
# (The box of a network that cannot be opened on the LAN screen is the same
# box of the game; the 8-bit screen's box is stopped in start_failures_test.)
#   stop_over_boxes_test.sh GAME
# Exit 77 means the test was skipped (no Xvfb or xdotool here).
set -u
game="$(realpath "$1")"
work="$(mktemp -d)"
for tool in Xvfb xwininfo xdotool; do command -v "$tool" >/dev/null || exit 77; done
. "$(dirname "$0")/../cmake/check_waits.sh"
trap 'end_process "${gpid:-}"; [ -z "${xpid:-}" ] || kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export ZANTRI_MULTI_INSTANCE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
caption="Zantri! Vexen's Morvane MOD"
failures=0

start_xvfb 1024x768x24 || { echo "FAIL: could not start Xvfb: $(cat "$work/xvfb.log")" >&2; exit 1; }

# A copy of the program alone, without the data tree it finds beside itself.
mkdir -p "$work/bare"
cp "$game" "$work/bare/zantri"

# A box is a process of the game's own and a window of its own (a window
# of no class: the game's window is of class "zantri").
box_children() { cat /proc/"$gpid"/task/*/children 2>/dev/null | tr -s ' ' '\n' | grep -v '^$'; }
box_open() { [ -n "$(box_children)" ] && xwininfo -root -children 2>/dev/null | grep -qE '^ *0x[0-9a-f]+ "[^"]*": \(\) '; }
game_window() { xwininfo -root -children 2>/dev/null | grep -F '("zantri"' | awk '{print $1}' | head -1; }
# Keys to the game's window once it shows the main menu: the pointer in the
# window (no window manager: the keyboard follows the pointer), then the keys.
keys_to_menu() {
  local wid
  wait_on "$gpid" eval '[ -n "$(game_window)" ]' || return 1
  wid=$(game_window)
  # The menu's intro and the first frames: a few seconds on a busy machine.
  sleep 3
  xdotool mousemove --window "$wid" 400 300 || return 1
  xdotool key "$@"
}
progress_damaged() { mkdir -p "$common" && echo "not a progress file" >"$common/system.dat"; }
deck_a_folder() { mkdir -p "$common/deck.vdc"; }

# run NAME STATUS PATTERN PREPARE KEYS -- ENV... PROGRAM ARGS...: the game in a
# home of its own; once its box stands, SIGTERM to the game: it must end
# within the wait with STATUS (0, or "non-zero"), no box left, and its
# standard error matching PATTERN (an extended pattern).
run() {
  local name="$1" expected="$2" pattern="$3" prepare="$4" keys="$5"
  shift 6
  local home="$work/home-${name// /-}"
  mkdir -p "$home/config" "$home/data"
  common="$home/data/zantri-morvane/Zantri! Morvane Common"
  [ "$prepare" = - ] || "$prepare"
  (cd "$home" && exec env XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" "$@" \
    >"$home/out" 2>&1) &
  gpid=$!
  local problem=""
  if [ "$keys" != - ] && ! keys_to_menu $keys; then
    problem="the keys did not reach the menu"
  elif ! wait_on "$gpid" box_open; then
    problem="no box"
  fi
  local boxes
  boxes="$(box_children)"
  kill -TERM "$gpid" 2>/dev/null
  if ! wait_for_end "$gpid"; then
    problem="${problem:+$problem, }still running ${wait_s}s after the stop request"
    end_process "$gpid"
  fi
  wait "$gpid"
  local status=$?
  gpid=""
  local b
  for b in $boxes; do ! kill -0 "$b" 2>/dev/null || problem="${problem:+$problem, }the box ($b) outlived the game"; done
  if [ "$expected" = 0 ]; then
    [ "$status" = 0 ] || problem="${problem:+$problem, }status $status"
  elif [ "$status" = 0 ]; then
    problem="${problem:+$problem, }status 0"
  fi
  grep -qE "$pattern" "$home/out" || problem="${problem:+$problem, }standard error does not say \"$pattern\""
  if [ -z "$problem" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: $problem: $(cat "$home/out")" >&2
    failures=$((failures + 1))
  fi
}

menu=(env ZANTRI_START_SCENE=2 SDL_AUDIODRIVER=dummy "$game" -win)
run "start notice" 0 "$caption: The progress file" progress_damaged - -- env SDL_AUDIODRIVER=dummy "$game" -win
run "quit question" 0 "Quit Game: Quit Zantri" - "ctrl+q" -- "${menu[@]}"
run "version" 0 "^Version [0-9]" - "ctrl+i" -- "${menu[@]}"
run "full screen" 0 "$caption: Full Screen is not available" - "ctrl+2" -- "${menu[@]}"
run "sound" 0 "Sound Error" - - -- env SDL_AUDIODRIVER=no-such-sound-driver "$game" -win
run "fatal error" non-zero "Fatal Error" - - -- env -u ZANTRI_DATA_DIR SDL_AUDIODRIVER=dummy "$work/bare/zantri" -win
run "lost at quit" 0 "nothing is lost" deck_a_folder - -- env SDL_AUDIODRIVER=dummy "$game" -win

[ "$failures" = 0 ] || exit 1
echo "passed: a stop request ends the game over every box"
