#!/usr/bin/env bash
# The last test of every run: the data tree the tests read is still as the
# build made it (gen_assets --check against the build's records): no file
# changed, and none added to the folders the build writes into. Each file a
# test changed or added is named, with when it changed (a file that is gone:
# when its folder last changed) and the tests of this run that were running then,
# read from ctest's log of the run (Testing/Temporary/LastTest*.log*, whose
# times are whole minutes); the test fails, so that ctest's summary counts
# the run as failed.
#   data_tree_check.sh STEPS DATA_FOLDER BUILD_FOLDER GEN_ASSETS...
# (GEN_ASSETS...: the program, with whatever runs it in front.)
set -u
steps="$1" data="$2" build="$3"
shift 3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$@" --check "$steps" "$data" 2>"$work/check"
status=$?
cat "$work/check" >&2
[ "$status" -eq 0 ] && exit 0

# The test blocks of ctest's log: NAME, its start and its end, each a count
# of minutes (month, day, hour and minute of the stamp "Dec 18 03:52 UTC").
log=$(ls -t "$build"/Testing/Temporary/LastTest*.log* 2>/dev/null | head -1)
to_minutes='
  function minutes(stamp,   w, m) {
    split(stamp, w, /[ :]+/)
    m = index("JanFebMarAprMayJunJulAugSepOctNovDec", w[1])
    return (((m + 2) / 3 * 31 + w[2]) * 24 + w[3]) * 60 + w[4]
  }'
[ -z "$log" ] || awk "$to_minutes"'
  match($0, /^".*" (start|end) time: /) {
    name = substr($0, 2, index(substr($0, 2), "\"") - 1)
    at = minutes(substr($0, RLENGTH + 1))
    if ($0 ~ /" start time: /) start[name] = at
    else if (name in start) print name "\t" start[name] "\t" at
  }' "$log" >"$work/tests"

# When PATH (below the data folder) changed, as "SECONDS STAMP": the file's
# own time, or where it is gone, the time of the nearest folder above it.
changed_at() {
  local at="$data/$1"
  until [ -e "$at" ] || [ "$at" = "$data" ]; do at="$(dirname "$at")"; done
  local seconds
  seconds=$(stat -c %Y "$at") || return 1
  echo "$seconds $(LC_ALL=C date -d "@$seconds" '+%b %d %H:%M:%S %Z')"
}

changed=0
while IFS=$'\t' read -r how path; do
  changed=$((changed + 1))
  read -r seconds stamp < <(changed_at "$path")
  if [ -z "$log" ]; then
    echo "data: $path $how at ${stamp:-an unknown time} (no log of ctest's run to tell which test ran then)" >&2
    continue
  fi
  minute=$(awk "$to_minutes"' BEGIN { print minutes(ARGV[1]); exit }' "$(LC_ALL=C date -d "@$seconds" '+%b %d %H:%M')")
  ran=$(awk -F'\t' -v at="$minute" '$2 <= at && at <= $3 { print $1 }' "$work/tests" | paste -sd, - | sed 's/,/, /g')
  echo "data: $path $how at $stamp, while these tests ran (ctest's log times whole minutes): ${ran:-none}" >&2
done < <(sed -n -e 's/^data: \(.*\) is not as the build made it$/changed\t\1/p' \
              -e 's/^data: \(.*\) is in no record of the build: no step made it$/added\t\1/p' "$work/check")
echo "FAIL: the tests changed the data tree they read (${changed} file(s) above): this run failed; the build makes \
the changed files again, and names a file no step made at every build until it is removed" >&2
exit 1
