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
. "$(dirname "$0")/../../../../cmake/check_waits.sh"
trap clean_up_check EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; cat "$work/probe.log" >&2 2>/dev/null; exit 1; }
start_xvfb || fail "could not start Xvfb: $(cat "$work/xvfb.log")"
"$probe" >"$work/out" 2>"$work/probe.log" &
ppid_=$!
# Some posted messages arrive while the window stands.
posted_3() { [ "$(grep -c posted "$work/out")" -ge 3 ]; }
wait_on "$ppid_" posted_3 || fail "the posted messages do not arrive"
probe_window() { wid=$(xdotool search --name "zantri gone probe" 2>/dev/null | head -1); [ -n "$wid" ]; }
wait_on "$ppid_" probe_window || fail "no probe window"
xdotool windowclose "$wid" 2>/dev/null || fail "the window could not be destroyed"
wait_for_end "$ppid_" || fail "the probe did not end after its window was destroyed"
wait "$ppid_"
status=$?
ppid_=""
[ "$status" -eq 0 ] || fail "the probe ended with status $status"
grep -q closed "$work/out" || fail "no close message"
echo "ok: closed after $(grep -c posted "$work/out") posted messages"
