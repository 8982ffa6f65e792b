#!/usr/bin/env bash
# The game ends over every box it can show, and the box with it, however it
# ends; what the box said is on standard error. One row per box the game can
# show, each brought up as a player meets it:
#   start notice     a damaged progress file, told at the start
#   quit question    Ctrl+Q on the main menu
#   version          Ctrl+I on the main menu
#   full screen      Ctrl+2 where no window manager grants it
#   sound            no sound device the game can open
#   fatal error      the program without its data tree beside it
#   lost at quit     a folder where deck.vdc belongs: told at the start, and
#                    at the quit the stop asks for, the starter deck that
#                    could not be saved (the quit's box must not wait)
# and the ways a game or its box ends under it (the first word of the row):
#   stop             SIGTERM to the game: it ends in order within the wait,
#                    with the status the row gives, and its box with it
#   kill             SIGKILL to the game, as the system's out-of-memory
#                    killer or a crash in another thread ends it: nothing of
#                    the game stays on the desktop, no process of its box and
#                    no window (neither the box's nor the game's own, which
#                    a box left behind would keep frozen on its last frame)
#   box-killed       the X server closes the box's connection (a window
#                    manager's forced close, xkill): the box is closed, the
#                    game goes on, and then a stop request ends it in order
#   box-destroyed    another program destroys the box's window: the same
# (the last two with the desktop's dialog programs as installed, and with
# stand-ins of them that fail the row when called: the box never comes back).
# In every row, the box's own end speaks of the box or says nothing: not the
# game's words for its own X connection lost ("video: ..."), nor an X error
# dump. (The box of a network that cannot be opened on the LAN screen is the
# same box of the game; the 8-bit screen's box is stopped in
# start_failures_test.)
#
# Each row says its verdict as soon as it has one. Once a wait of the check
# has run out, later waits are short, and with ZANTRI_CHECK_BUDGET the rows
# the check's time does not reach say so (cmake/check_waits.sh): the check
# ends within its time with a verdict for every row, and a last line that
# counts them. ZANTRI_BOX_ROWS (an extended pattern) runs only the rows whose
# names it matches.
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
rows_pattern="${ZANTRI_BOX_ROWS:-.}"
rows=0
failures=0

start_xvfb 1024x768x24 || { echo "FAIL: could not start Xvfb: $(cat "$work/xvfb.log")" >&2; exit 1; }

# A copy of the program alone, without the data tree it finds beside itself.
mkdir -p "$work/bare"
cp "$game" "$work/bare/zantri"

# A box is a process of the game's own and a window of its own (a window
# of no class: the game's window is of class "zantri").
box_children() { cat /proc/"$gpid"/task/*/children 2>/dev/null | tr -s ' ' '\n' | grep -v '^$'; }
box_windows() { xwininfo -root -children 2>/dev/null | grep -E '^ *0x[0-9a-f]+ "[^"]*": \(\) ' | awk '{print $1}'; }
box_open() { [ -n "$(box_children)" ] && [ -n "$(box_windows)" ]; }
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

# The processes of the box seen ($boxes) that still run.
boxes_left() {
  local b
  for b in $boxes; do ! running "$b" || echo "$b"; done
}
# Nothing of the killed game is left: no process of its box, no window.
nothing_left() { [ -z "$(boxes_left)" ] && [ -z "$(game_window)" ] && [ -z "$(box_windows)" ]; }
# The box's own end, from the desktop: its window ended as the row's ending
# says, then the box's process ends and the game goes on.
end_the_box() {
  local window
  window=$(box_windows | head -1)
  case "$1" in
    box-killed) xdotool windowkill "$window" ;;
    box-destroyed) xdotool windowclose "$window" ;;
  esac
  wait_until "$wait_s" eval '[ -z "$(boxes_left)" ]' || problem="${problem:+$problem, }the box's process outlived its window"
  # Closed, and not shown again (through a dialog program, say).
  sleep 1
  [ -z "$(box_children)" ] || problem="${problem:+$problem, }the box came back: $(box_children | tr '\n' ' ')"
  running "$gpid" || problem="${problem:+$problem, }the game ended with its box"
}

# run NAME ENDING STATUS PATTERN PREPARE KEYS -- ENV... PROGRAM ARGS...: the
# game in a home of its own; once its box stands, the row's ENDING (above).
# A game that ends in order must end within the wait with STATUS (0, or
# "non-zero"), no box left, and its standard error matching PATTERN (an
# extended pattern; "-" for none).
run() {
  local name="$1" ending="$2" expected="$3" pattern="$4" prepare="$5" keys="$6"
  shift 7
  [[ "$name" =~ $rows_pattern ]] || return 0
  rows=$((rows + 1))
  if not_reached "$name"; then
    failures=$((failures + 1))
    return
  fi
  local home="$work/home-${name//[ ,]/-}"
  rm -f "$work/dialog-programs"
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
  boxes="$(box_children)"
  local status=""
  if [ "$ending" = kill ]; then
    kill -KILL "$gpid" 2>/dev/null
    wait "$gpid" 2>/dev/null
    wait_until "$wait_s" nothing_left ||
      problem="${problem:+$problem, }left on the desktop after the game was killed:\
$(for b in $(boxes_left); do printf ' the process of its box (%s: %s)' "$b" "$(tr '\0' ' ' </proc/"$b"/cmdline 2>/dev/null)"; done)\
$([ -z "$(game_window)" ] || echo " the game's window")$([ -z "$(box_windows)" ] || echo " the box's window")"
  else
    [ "$ending" = stop ] || end_the_box "$ending"
    local asked=$SECONDS
    kill -TERM "$gpid" 2>/dev/null
    if ! wait_for_end "$gpid"; then
      problem="${problem:+$problem, }still running $((SECONDS - asked)) s after the stop request"
      # The stop request was waited out: no second wait. The game killed,
      # its box is given the moment it takes to go with it.
      end_process "$gpid" 0
      wait_until 5 eval '[ -z "$(boxes_left)" ]'
    fi
    wait "$gpid" 2>/dev/null
    status=$?
    local b
    for b in $(boxes_left); do problem="${problem:+$problem, }the box ($b) outlived the game"; done
    if [ "$expected" = 0 ]; then
      [ "$status" = 0 ] || problem="${problem:+$problem, }status $status"
    elif [ "$status" = 0 ]; then
      problem="${problem:+$problem, }status 0"
    fi
  fi
  gpid=""
  [ "$pattern" = - ] || grep -qE "$pattern" "$home/out" ||
    problem="${problem:+$problem, }standard error does not say \"$pattern\""
  local again
  again=$(dialog_programs_called) && problem="${problem:+$problem, }$again"
  local x_words
  x_words=$(grep -m1 -E '^video: the connection to the X server|X Error of failed request' "$home/out")
  [ -z "$x_words" ] || problem="${problem:+$problem, }the box's end told as the game's X connection: \"$x_words\""
  if [ -z "$problem" ]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: $problem: $(cat "$home/out")" >&2
    failures=$((failures + 1))
  fi
  # A box left behind goes now, and every window left (whoever holds it):
  # the rows after this one see boxes and windows of their own.
  for b in $(boxes_left); do kill -KILL "$b" 2>/dev/null; done
  if ! wait_until 5 eval '[ -z "$(game_window)$(box_windows)" ]'; then
    for b in $(game_window) $(box_windows); do xdotool windowkill "$b" 2>/dev/null; done
  fi
}

menu=(env ZANTRI_START_SCENE=2 SDL_AUDIODRIVER=dummy "$game" -win)
run "start notice" stop 0 "$caption: The progress file" progress_damaged - -- env SDL_AUDIODRIVER=dummy "$game" -win
run "quit question" stop 0 "Quit Game: Quit Zantri" - "ctrl+q" -- "${menu[@]}"
run "version" stop 0 "^Version [0-9]" - "ctrl+i" -- "${menu[@]}"
run "full screen" stop 0 "$caption: Full Screen is not available" - "ctrl+2" -- "${menu[@]}"
run "sound" stop 0 "Sound Error" - - -- env SDL_AUDIODRIVER=no-such-sound-driver "$game" -win
run "fatal error" stop non-zero "Fatal Error" - - -- env -u ZANTRI_DATA_DIR SDL_AUDIODRIVER=dummy "$work/bare/zantri" -win
run "lost at quit" stop 0 "nothing is lost" deck_a_folder - -- env SDL_AUDIODRIVER=dummy "$game" -win
run "quit question, the game killed" kill - - - "ctrl+q" -- "${menu[@]}"
run "start notice, the game killed" kill - - progress_damaged - -- env SDL_AUDIODRIVER=dummy "$game" -win
# A box ended from the desktop, with the dialog programs the machine has
# (zenity, kdialog, or none), and with stand-ins of them first on the game's
# PATH, which fail the row when one is called.
stand_in_dialog_programs
for ending in box-killed box-destroyed; do
  run "quit question, its box ${ending#box-}" "$ending" 0 - - "ctrl+q" -- "${menu[@]}"
  run "quit question, its box ${ending#box-}, dialog programs stand-in" "$ending" 0 - - "ctrl+q" -- \
    env PATH="$work/stand-in:$PATH" "${menu[@]}"
done

if [ "$failures" != 0 ]; then
  echo "failed: $failures of $rows rows" >&2
  exit 1
fi
echo "passed: $rows rows: the game ends over every box, and its box with it"
