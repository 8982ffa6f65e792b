#!/usr/bin/env bash
# Two duel_lan processes on the loopback network.
#   duel:   they play one duel to its end (the host's side the CPU player,
#           the joiner's the random-legal source, random decks) and print
#           the same line (seed, result, turns, events, board digest, event
#           log digest).
#   silent: the joiner freezes mid-duel (no heartbeats either); the host's
#           link times out and its duel ends as a broken link.
set -u
mode="$1"
tool="$2"
work="$(mktemp -d)"
trap 'kill -CONT "${joiner:-}" 2>/dev/null; kill "${host:-}" "${joiner:-}" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; for f in "$work"/*.out "$work"/*.err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done >&2; exit 1; }

. "$(dirname "$0")/../../cmake/check_waits.sh"

# Hosts on a free port that the host finds itself (--host 0), and starts the
# joiner only once the host says where it hosts: a port taken by another run
# at the same moment is never joined. A host that ended after it said where
# it hosts has said so (wait_on looks once more after the end).
host_said_port() {
  port="$(sed -n 's/^duel_lan: hosting on port \([0-9]*\)$/\1/p' "$work/host.err")"
  [ -n "$port" ]
}
start_host() {
  "$tool" --host 0 "$@" >"$work/host.out" 2>"$work/host.err" &
  host=$!
  wait_on "$host" host_said_port && return 0
  running "$host" || fail "the host did not start"
  fail "the host did not say where it hosts"
}

case "$mode" in
  duel)
    start_host --seed 7 --side cpu --deck-seed 7
    "$tool" --join "$port" --deck-seed 7 >"$work/joiner.out" 2>"$work/joiner.err"
    joiner_status=$?
    wait "$host"; host_status=$?
    [ "$host_status" -eq 0 ] || fail "host ended with $host_status"
    [ "$joiner_status" -eq 0 ] || fail "joiner ended with $joiner_status"
    cat "$work/host.out" "$work/joiner.out"
    host_line="$(sed 's/^host //' "$work/host.out")"
    joiner_line="$(sed 's/^joiner //' "$work/joiner.out")"
    [ -n "$host_line" ] || fail "the host printed nothing"
    [ "$host_line" = "$joiner_line" ] || fail "the two machines differ"
    case "$host_line" in seed=7\ *) ;; *) fail "the joiner did not play the host's seed" ;; esac
    ;;
  silent)
    start_host --seed 11 --frame-ms 2 --link-timeout-ms 1000
    "$tool" --join "$port" --frame-ms 2 --link-timeout-ms 1000 >"$work/joiner.out" 2>"$work/joiner.err" &
    joiner=$!
    # Freeze the joiner only once the duel is under way: on a busy machine the
    # joiner may take seconds to start, and a host still waiting for its peer
    # to arrive is not the case tested here.
    wait_until 30 grep -q "connected" "$work/joiner.err" || fail "the joiner did not connect"
    sleep 1
    kill -0 "$host" 2>/dev/null || fail "the duel ended before the joiner froze"
    kill -STOP "$joiner"
    # The link timeout is 1 s: the host gives up well within 10 s.
    wait_for_end "$host" 10 || fail "the host still waits for a silent peer"
    wait "$host"; host_status=$?
    [ "$host_status" -eq 3 ] || fail "the host ended with $host_status, not as a broken link"
    grep -q "the link broke" "$work/host.err" || fail "the host did not report the broken link"
    ;;
  *) fail "unknown mode $mode" ;;
esac
exit 0
