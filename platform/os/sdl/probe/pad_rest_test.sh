#!/usr/bin/env bash
# A game pad at rest costs what no pad costs, and its press ends the frame's
# wait at once (pad_rest_probe.cpp), on a virtual X server: the probe must
# end within the wait (ZANTRI_SMOKE_WAIT seconds), with status 0 and its
# last word "ok". Any other end is a failure, named with its status (a
# probe's 77 is no skip). Exit 77 means skipped (no Xvfb here).
set -u
probe="$1"
command -v Xvfb >/dev/null || exit 77
work="$(mktemp -d)"
. "$(dirname "$0")/../../../../cmake/check_waits.sh"
trap clean_up_check EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }
start_xvfb || fail "could not start Xvfb: $(cat "$work/xvfb.log")"
"$probe" >"$work/out" 2>&1 &
ppid_=$!
wait_for_end "$ppid_" || fail "the probe did not end in ${wait_s}s: $(cat "$work/out")"
wait "$ppid_"
status=$?
ppid_=""
cat "$work/out"
[ "$status" = 0 ] || fail "the probe ended with status $status"
[ "$(tail -1 "$work/out")" = ok ] || fail "the probe did not say ok"
