#!/usr/bin/env bash
# Dead keys on a virtual X server, typed into the host window:
# - the dead keys the program composes itself reach it as their spacing
#   accents, for its own text entry to compose: a dead circumflex then b,
#   and a dead circumflex twice, type "^", "b", "^", "^" (the X input method
#   would type nothing for the first pair and one "^" for the second);
# - every other dead key the host composes by the desktop's rules: a dead
#   circumflex then e types "ê", then b types nothing, twice types one "^".
# Exit 77 means skipped (no Xvfb or xdotool here).
set -u
probe="$1"
for tool in Xvfb xdotool setxkbmap; do command -v "$tool" >/dev/null || exit 77; done
work="$(mktemp -d)"
. "$(dirname "$0")/../../../../cmake/check_waits.sh"
trap clean_up_check EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY XCOMPOSEFILE XMODIFIERS SDL_IM_MODULE
export SDL_AUDIODRIVER=dummy LC_ALL=C.UTF-8 HOME="$work" XDG_CONFIG_HOME="$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
start_xvfb || fail "could not start Xvfb: $(cat "$work/xvfb.log")"
# A keymap that holds the dead circumflex, so that xdotool types it with its
# own key instead of mapping a spare key to it for each press (a keymap
# change racing the probe's reading of the keys).
setxkbmap -layout us -variant intl -option "" || fail "could not set the US international keymap"

# $1 the probe's mode ("own-dead-keys" or ""), $2 the code points expected,
# then the keys; the last key is x.
typed_as() {
  local mode="$1" expected="$2" typed=""
  shift 2
  : >"$work/typed"
  "$probe" 120 $mode >"$work/typed" 2>"$work/probe.log" &
  ppid_=$!
  wait_on "$ppid_" grep -q ready "$work/typed" ||
    fail "the probe did not open its window: $(cat "$work/probe.log")"
  probe_window() { wid=$(xdotool search --name "zantri text probe" 2>/dev/null | head -1); [ -n "$wid" ]; }
  wait_on "$ppid_" probe_window || fail "no probe window: $(cat "$work/probe.log")"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$wid" 100 100
  sleep 0.5
  xdotool key --delay 100 "$@"
  wait_on "$ppid_" grep -q '^78$' "$work/typed"
  typed=$(grep -v ready "$work/typed" | tr '\n' ' ' | sed 's/ $//')
  end_process "$ppid_"
  ppid_=""
  [ "$typed" = "$expected" ] || fail "${mode:-desktop}: typed \"$typed\", expected \"$expected\""
  echo "ok: ${mode:-desktop}: $typed"
}

typed_as own-dead-keys "5e 62 5e 5e 78" dead_circumflex b dead_circumflex dead_circumflex x
typed_as "" "ea 5e 78" dead_circumflex e dead_circumflex b dead_circumflex dead_circumflex x
