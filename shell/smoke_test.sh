#!/usr/bin/env bash
# Starts the game, lets it run, closes it the way a desktop would, and checks
# it ends cleanly.
#   headless:  SDL's dummy video driver.
#   xvfb:      a virtual X server; the window must be 800 x 600 on screen and
#              show the check screen ("-win").
#   xvfb-full: a virtual X server with a window manager; the game ("-16") must
#              fill the screen with the check screen scaled.
# The two screen modes take the screenshot checker as third argument; with
# ZANTRI_SCREENSHOT_DIR set, the screenshots are kept there as PNG files.
# Exit 77 means the test was skipped (no Xvfb or window manager here).
set -u
mode="$1"
game="$2"
check="${3:-}"
work="$(mktemp -d)"
trap 'for p in ${wpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$mode" != headless ]; then
  command -v Xvfb >/dev/null && command -v xwd >/dev/null && command -v xwininfo >/dev/null || exit 77
  [ "$mode" = xvfb ] || command -v evilwm >/dev/null || exit 77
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
  if [ "$mode" = xvfb-full ]; then
    # Full screen is the window manager's to grant.
    evilwm -fn fixed >"$work/wm.log" 2>&1 &
    wpid=$!
    sleep 0.5
    kill -0 "$wpid" 2>/dev/null || fail "the window manager did not start: $(cat "$work/wm.log")"
  fi
else
  export SDL_VIDEODRIVER=dummy
fi

# Takes screenshots until the checker accepts one, keeping the last as a PNG
# when asked. On a busy machine the first frames, and in full screen the
# switch, can take several seconds; the check screen itself settles only
# after its fade and its cards' wipes, some 80 frames.
check_shots() {
  local kind="$1" png=""
  [ -n "${ZANTRI_SCREENSHOT_DIR:-}" ] && png="$ZANTRI_SCREENSHOT_DIR/zantri-$mode.png"
  local target=(-root)
  [ "$kind" = window ] && target=(-name "$caption")
  for _ in $(seq 20); do
    # A window not yet shown, or being resized, cannot be read: try again.
    if xwd -silent "${target[@]}" >"$work/shot.xwd" 2>"$work/check.log"; then
      "$check" "$kind" "$work/shot.xwd" $png 2>"$work/check.log" && return 0
    fi
    kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    sleep 1
  done
  cat "$work/check.log" >&2
  fail "the $kind does not show the check screen"
}

if [ "$mode" = xvfb-full ]; then
  "$game" -16 >"$work/game.log" 2>&1 &
else
  "$game" -win >"$work/game.log" 2>&1 &
fi
gpid=$!

if [ "$mode" != headless ]; then
  caption="Zantri! Vexen's Morvane MOD"
  found=""
  for _ in $(seq 300); do
    if xwininfo -name "$caption" >"$work/info" 2>/dev/null; then found=1; break; fi
    kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    sleep 0.1
  done
  [ -n "$found" ] || fail "no window titled $caption"
  sleep 1
  if [ "$mode" = xvfb ]; then check_shots window; else check_shots fullscreen; fi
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
