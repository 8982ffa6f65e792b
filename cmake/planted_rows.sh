# Sourced by the tests of the suite's shell checks (shell_tests_catch_test.sh,
# x_checks_catch_test.sh, start_failures_test_test.sh): each row runs a check
# on a program that stands in for the one it checks, with a fault planted or
# none, and counts in $failures each row whose check did not end as
# expected. The caller sets $work (a scratch folder) first.
# shellcheck shell=bash disable=SC2154
failures=0

# row NAME EXPECTED(pass|fail) COMMAND...: the row's line tells what the
# check said (its first failure, or its last line) and how long it took. A
# check that skips (status 77) is never what a row expects.
row() {
  local name="$1" expected="$2" got started=$SECONDS
  shift 2
  "$@" >"$work/out" 2>&1 </dev/null
  case $? in
    0) got=pass ;;
    77) got=skipped ;;
    *) got=fail ;;
  esac
  if [ "$got" = "$expected" ]; then
    echo "ok: $name: $got ($((SECONDS - started)) s): $(grep -m1 '^FAIL' "$work/out" || tail -1 "$work/out")"
  else
    echo "FAIL: $name: expected $expected, got $got: $(tail -5 "$work/out")" >&2
    failures=$((failures + 1))
  fi
}

# told_within BUDGET WAIT ROWS CHECK ARGS...: CHECK, on a program whose
# every row fails, given ZANTRI_CHECK_BUDGET=BUDGET and waits of WAIT
# seconds; passes when it failed, ended within BUDGET (and the few seconds
# its last row takes to stop: its waits end with the budget), told a
# verdict for each of its ROWS rows, and told the first as that row failed:
# within two waits of the start, not after further waits of its own.
told_within() {
  local budget="$1" wait="$2" rows="$3" started=$SECONDS status
  shift 3
  ZANTRI_CHECK_BUDGET="$budget" ZANTRI_SMOKE_WAIT="$wait" "$@" 2>&1 </dev/null |
    while IFS= read -r line; do echo "$((SECONDS - started)) $line"; done >"$work/told"
  status=${PIPESTATUS[0]}
  local took=$((SECONDS - started)) told first
  told=$(grep -cE '^[0-9]+ (ok|FAIL): ' "$work/told")
  first=$(grep -m1 -E '^[0-9]+ FAIL: ' "$work/told" | cut -d' ' -f1)
  local problem=""
  [ "$status" != 0 ] || problem="it passed"
  [ "$took" -le $((budget + 20)) ] || problem="${problem:+$problem, }it took $took s"
  [ "$rows" -gt 0 ] && [ "$told" = "$rows" ] || problem="${problem:+$problem, }$told verdicts of $rows rows"
  [ -n "$first" ] && [ "$first" -le $((2 * wait)) ] || problem="${problem:+$problem, }the first failure told at ${first:-no} s"
  if [ -n "$problem" ]; then
    echo "$problem (budget $budget s, waits $wait s):"
    cat "$work/told"
    return 1
  fi
  echo "failed in $took s of its $budget, $told verdicts told, the first at $first s"
}
