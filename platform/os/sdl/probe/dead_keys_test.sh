#!/usr/bin/env bash
# Dead keys reach the game as their spacing accents, for its own text entry
# to compose: on a virtual X server, a dead circumflex then b, and a dead
# circumflex twice, must type "^", "b", "^", "^" into the host window (the X
# input method would type nothing for the first pair and one "^" for the
# second). Exit 77 means skipped (no Xvfb or xdotool here).
set -u
probe="$1"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || exit 77; done
work="$(mktemp -d)"
trap 'for p in ${ppid_:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY XCOMPOSEFILE
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "could not start Xvfb"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
"$probe" 120 >"$work/typed" 2>"$work/probe.log" &
ppid_=$!
for _ in $(seq 1200); do grep -q ready "$work/typed" && break; sleep 0.1; done
grep -q ready "$work/typed" || fail "the probe did not open its window: $(cat "$work/probe.log")"
wid=""
for _ in $(seq 600); do wid=$(xdotool search --name "zantri text probe" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || fail "no probe window"
# Without a window manager the keyboard follows the pointer.
xdotool mousemove --window "$wid" 100 100
sleep 0.5
xdotool key --delay 100 dead_circumflex b dead_circumflex dead_circumflex x
expected="5e 62 5e 5e 78"
for _ in $(seq 600); do
  typed=$(grep -v ready "$work/typed" | tr '\n' ' ' | sed 's/ $//')
  [ "$typed" = "$expected" ] && { echo "ok: $typed"; exit 0; }
  grep -q '^78$' "$work/typed" && break
  sleep 0.1
done
fail "typed \"$typed\", expected \"$expected\""
