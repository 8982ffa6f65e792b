#!/usr/bin/env bash
# install-deps waits while the package manager is busy: here against lock
# files of the check's own, one held by a process of the check's own, as
# dpkg's lock is held by another install while it runs.
#   - no lock held: the wait returns at once and says nothing;
#   - a lock held: the wait says which process holds it and that it waits,
#     still waits while the lock is held, and goes on (saying so) once the
#     process lets it go;
#   - a lock held for minutes on a busy machine, where each turn of the wait
#     takes longer than its second's sleep: every minute's message tells the
#     seconds that passed (a count of the turns told 60 s at 83 s).
set -u
for tool in perl stat awk; do command -v "$tool" >/dev/null || exit 77; done
[ -r /proc/locks ] || exit 77
work="$(mktemp -d)"
. "$(dirname "$0")/../cmake/check_waits.sh"
trap 'end_process "${holder:-}"; end_process "${long_holder:-}"; end_process "${waiter:-}"; rm -rf "$work"' EXIT
. "$(dirname "$0")/package-manager-wait.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

touch "$work/lock-frontend" "$work/lock"
locks=("$work/lock-frontend" "$work/lock")

wait_for_package_manager "${locks[@]}" 2>"$work/free.log" || fail "the wait failed with no lock held"
[ ! -s "$work/free.log" ] || fail "the wait spoke with no lock held: $(cat "$work/free.log")"
echo "ok: no lock held: no wait, no word"

# The second lock is held (dpkg's own, while the front end's is free), by
# one process that ends with its lock.
perl -e 'use Fcntl ":flock"; open(my $f, ">>", $ARGV[0]) or die; flock($f, LOCK_EX) or die; sleep 600' "$work/lock" &
holder=$!
held() { lock_holder "$work/lock" >/dev/null; }
wait_on "$holder" held || fail "the lock held by process $holder is not seen as held"

wait_for_package_manager "${locks[@]}" 2>"$work/busy.log" &
waiter=$!
said_busy() { grep -q "busy" "$work/busy.log"; }
wait_on "$waiter" said_busy || fail "the wait said nothing of the busy package manager: $(cat "$work/busy.log")"
grep -q "holds $work/lock;" "$work/busy.log" || fail "the wait does not name the lock: $(cat "$work/busy.log")"
grep -qE "[0-9]+ \((perl)\)" "$work/busy.log" || fail "the wait does not name the holder: $(cat "$work/busy.log")"
running "$waiter" || fail "the wait ended while the lock was held: $(cat "$work/busy.log")"
echo "ok: a lock held: $(head -1 "$work/busy.log")"

end_process "$holder"
holder=""
wait_for_end "$waiter" || fail "the wait goes on after the lock was let go: $(cat "$work/busy.log")"
wait "$waiter" || fail "the wait failed after the lock was let go"
waiter=""
grep -q "going on" "$work/busy.log" || fail "the wait did not say it goes on: $(cat "$work/busy.log")"
echo "ok: the lock let go: $(tail -1 "$work/busy.log")"

# Minutes of waiting, each turn 5 s long: the sleep of the turn moves bash's
# clock on at once and first notes the time of the turn (the message of a
# turn, if any, comes before its sleep). The lock is let go after 200 s. (The
# holder's name is not "holder": the wait has a variable of that name.)
perl -e 'use Fcntl ":flock"; open(my $f, ">>", $ARGV[0]) or die; flock($f, LOCK_EX) or die; sleep 600' "$work/lock" &
long_holder=$!
wait_on "$long_holder" held || fail "the lock held by process $long_holder is not seen as held"
start=$SECONDS
sleep() {
  [ "$*" = 1 ] || { command sleep "$@"; return; }
  echo "at $((SECONDS - start))" >&2
  SECONDS=$((SECONDS + 5))
  if [ $((SECONDS - start)) -ge 200 ] && [ -n "$long_holder" ]; then
    end_process "$long_holder"
    long_holder=""
  fi
}
wait_for_package_manager "${locks[@]}" 2>"$work/slow.log" || fail "the long wait failed"
unset -f sleep
# Each message against the time of its turn (a second of the check's own
# running may lie between the two clocks); one a minute, three in all.
awk '
  /so far/ { told = $0; sub(/s so far.*/, "", told); sub(/.*, /, "", told); pending = 1; next }
  /^at / && pending {
    pending = 0; ++n
    if (told + 0 < $2 - 1 || told + 0 > $2 + 1) { print "told " told "s at " $2 " s"; bad = 1 }
    if (n > 1 && told - last < 60) { print "two messages " told - last " s apart"; bad = 1 }
    last = told
  }
  END { if (n != 3) { print n + 0 " messages in 200 s"; bad = 1 } exit bad }' "$work/slow.log" >"$work/slow.faults" ||
  fail "the minute messages do not tell the time waited: $(cat "$work/slow.faults"); $(grep -v '^at ' "$work/slow.log")"
echo "ok: a long wait: $(grep 'so far' "$work/slow.log" | sed 's/.*, //' | paste -sd' ')"
