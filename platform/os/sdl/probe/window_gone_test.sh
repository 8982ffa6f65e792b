#!/usr/bin/env bash
# A window another program destroys while the host waits for its messages
# without a time limit, and another thread posts messages the whole time:
# the wait ends with the close message and the program ends with status 0.
# (SDL wakes a waiting thread by sending an event to the window from a
# connection of its own; sent to a destroyed window, that request failed
# with an X error, and Xlib's handling of it ended the program.) Exit 77
# means skipped (no Xvfb or xdotool here).
set -u
probe="$1"
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || exit 77; done
work="$(mktemp -d)"
# The probe is ended before its X server, and given time to end in order.
clean_up() {
  local i
  if [ -n "${ppid_:-}" ]; then
    kill "$ppid_" 2>/dev/null
    for i in $(seq 50); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -z "${xpid:-}" ] || kill "$xpid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap clean_up EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
wait_s="${ZANTRI_SMOKE_WAIT:-60}"
fail() { echo "FAIL: $*" >&2; cat "$work/probe.log" >&2 2>/dev/null; exit 1; }
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq $((wait_s * 10))); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "could not start Xvfb"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
"$probe" >"$work/out" 2>"$work/probe.log" &
ppid_=$!
# Some posted messages arrive while the window stands.
for _ in $(seq $((wait_s * 10))); do [ "$(grep -c posted "$work/out")" -ge 3 ] && break; sleep 0.1; done
[ "$(grep -c posted "$work/out")" -ge 3 ] || fail "the posted messages do not arrive"
wid=""
for _ in $(seq $((wait_s * 10))); do wid=$(xdotool search --name "zantri gone probe" 2>/dev/null | head -1); [ -n "$wid" ] && break; sleep 0.1; done
[ -n "$wid" ] || fail "no probe window"
xdotool windowclose "$wid" 2>/dev/null || fail "the window could not be destroyed"
for _ in $(seq $((wait_s * 10))); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ppid_" 2>/dev/null && fail "the probe did not end after its window was destroyed"
wait "$ppid_"
status=$?
ppid_=""
[ "$status" -eq 0 ] || fail "the probe ended with status $status"
grep -q closed "$work/out" || fail "no close message"
echo "ok: closed after $(grep -c posted "$work/out") posted messages"
