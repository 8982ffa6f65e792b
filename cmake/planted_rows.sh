# Sourced by the tests of the suite's shell checks (shell_tests_catch_test.sh,
# x_checks_catch_test.sh): each row runs a check on a program that stands in
# for the one it checks, with a fault planted or none, and counts in
# $failures each row whose check did not end as expected. The caller sets
# $work (a scratch folder) first.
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
