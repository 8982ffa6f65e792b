#!/usr/bin/env bash
# A game pad at rest costs what no pad costs, and its press ends the frame's
# wait at once (pad_rest_probe.cpp), on a virtual X server. Exit 77 means
# skipped (no Xvfb here).
set -u
probe="$1"
command -v Xvfb >/dev/null || exit 77
work="$(mktemp -d)"
. "$(dirname "$0")/../../../../cmake/check_waits.sh"
trap clean_up_check EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
start_xvfb || { echo "FAIL: could not start Xvfb: $(cat "$work/xvfb.log")" >&2; exit 1; }
"$probe" &
ppid_=$!
wait "$ppid_"
status=$?
ppid_=""
exit "$status"
