#!/usr/bin/env bash
# The suite's checks that start an X server of their own leave no process
# behind when that server dies under them. Each check runs in a session of
# its own, twice:
#   kill  its server is killed 4 seconds after it started, while the
#         check's programs wait on it (or are still starting),
#   all   every process of the session is ended at once 3 seconds after, as
#         when a check's own clean-up ends its programs and their server
#         together, or a test run is interrupted;
# whether the check then passes does not matter, but once it has ended
# nothing of its session may still run 10 seconds later (less than the 20
# seconds after which a program that lost its server ends itself).
#   no_survivors_test.sh CHECK ARGS... [-- CHECK ARGS...]...
# Exit 77 means skipped (no Xvfb here).
set -u
command -v Xvfb >/dev/null || exit 77
command -v setsid >/dev/null || exit 77
work="$(mktemp -d)"
sid=""
clean_up() {
  # Whatever a failed pass left is ended, so that this check leaves nothing either.
  [ -z "$sid" ] || pkill -KILL -s "$sid" 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT
# Each wait of the checks (ZANTRI_SMOKE_WAIT seconds, which the suite scales
# for slow builds) ends when the process it waits on ends.
export ZANTRI_SMOKE_WAIT="${ZANTRI_SMOKE_WAIT:-30}"
wait_s="$ZANTRI_SMOKE_WAIT"
failures=0

. "$(dirname "$0")/../cmake/check_waits.sh"
session_ended() { ! pgrep -s "$sid" >/dev/null; }
check_ended() { ! kill -0 "$sid" 2>/dev/null; }
server_runs() { pgrep -s "$sid" -x Xvfb >/dev/null; }

run_pass() {
  local pass="$1"
  shift
  local name="$(basename "$1") ${2:-}"
  # Not a process group leader, setsid makes the check itself the leader of
  # a new session: its number is the session's.
  setsid "$@" >"$work/out" 2>&1 </dev/null &
  sid=$!
  if ! wait_until $((2 * wait_s)) server_runs; then
    echo "FAIL: $name ($pass): no X server started: $(cat "$work/out")" >&2
    failures=$((failures + 1))
    pkill -KILL -s "$sid" 2>/dev/null
    sid=""
    return
  fi
  case "$pass" in
    kill) sleep 4; pkill -KILL -s "$sid" -x Xvfb ;;
    all) sleep 3; pkill -TERM -s "$sid" ;;
  esac
  wait_until $((4 * wait_s)) check_ended || echo "note: $name ($pass): the check did not end in $((4 * wait_s)) seconds"
  if wait_until 10 session_ended; then
    echo "ok: $name ($pass): nothing left"
  else
    echo "FAIL: $name ($pass): still running after the check ended:" >&2
    ps -o pid,stat,etime,pcpu,args -s "$sid" >&2
    echo "the check's output: $(tail -5 "$work/out")" >&2
    failures=$((failures + 1))
    pkill -KILL -s "$sid" 2>/dev/null
  fi
  wait "$sid" 2>/dev/null
  sid=""
}

while [ $# -gt 0 ]; do
  command=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do command+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  for pass in kill all; do run_pass "$pass" "${command[@]}"; done
done
[ "$failures" = 0 ] || exit 1
