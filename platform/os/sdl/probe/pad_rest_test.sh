#!/usr/bin/env bash
# A game pad at rest costs what no pad costs, and its press ends the frame's
# wait at once (pad_rest_probe.cpp), on a virtual X server. Exit 77 means
# skipped (no Xvfb here).
set -u
probe="$1"
command -v Xvfb >/dev/null || exit 77
work="$(mktemp -d)"
clean_up() {
  local i
  if [ -n "${ppid_:-}" ]; then
    kill "$ppid_" 2>/dev/null
    for i in $(seq 50); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -z "${xpid:-}" ] || kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
wait_s="${ZANTRI_SMOKE_WAIT:-60}"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq $((wait_s * 10))); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: could not start Xvfb" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
"$probe" &
ppid_=$!
wait "$ppid_"
status=$?
ppid_=""
exit "$status"
