#!/usr/bin/env bash
# Starts the game, lets it run, closes it the way a desktop would, and checks
# it ends cleanly.
#   headless: SDL's dummy video driver.
#   xvfb:     a virtual X server; also checks the window is 800 x 600 on screen.
# Exit 77 means the test was skipped (no Xvfb on this machine).
set -u
mode="$1"
game="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"; [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null' EXIT
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" = xvfb ]; then
  command -v Xvfb >/dev/null && command -v xwd >/dev/null && command -v xwininfo >/dev/null || exit 77
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  # The X and desktop-bus client libraries keep allocations until exit; in a
  # sanitizer build the leak report is for our code, which the headless run checks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # Xvfb picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2>/dev/null || { xpid=""; break; }
    sleep 0.1
  done
  [ -s "$work/display" ] || xpid=""
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display" 2>/dev/null)"
  [ -n "${xpid:-}" ] || fail "could not start Xvfb"
else
  export SDL_VIDEODRIVER=dummy
fi

"$game" -win >"$work/game.log" 2>&1 &
gpid=$!

if [ "$mode" = xvfb ]; then
  caption="Zantri! Vexen's Morvane MOD"
  found=""
  for _ in $(seq 300); do
    if xwininfo -name "$caption" >"$work/info" 2>/dev/null; then found=1; break; fi
    kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window titled $caption"
  sleep 0.5
  xwd -silent -name "$caption" >"$work/shot.xwd" || fail "screenshot failed"
  # XWD header: big-endian 32-bit words; width and height at bytes 16 and 20.
  width=$(od -An -tu1 -j16 -N4 "$work/shot.xwd" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  height=$(od -An -tu1 -j20 -N4 "$work/shot.xwd" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$width" = 800 ] && [ "$height" = 600 ] || fail "window is ${width}x${height}, not 800x600"
else
  sleep 1
  kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
  # A second copy hands over to the running one and ends at once.
  timeout 10 "$game" -win >"$work/second.log" 2>&1 || fail "the second copy did not end cleanly"
  kill -0 "$gpid" 2>/dev/null || fail "the running copy ended when a second one started"
fi

kill -TERM "$gpid"
for _ in $(seq 50); do
  kill -0 "$gpid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$gpid" 2>/dev/null && { kill -KILL "$gpid"; fail "the game did not end after the close request"; }
wait "$gpid"
status=$?
[ "$status" = 0 ] || fail "the game ended with status $status: $(cat "$work/game.log")"
echo "ok: $mode"
