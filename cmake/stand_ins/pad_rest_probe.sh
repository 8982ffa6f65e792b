# Sourced by a program that stands in for zantri_pad_rest_probe
# (pad_rest_test.sh) after it set $fault: prints its figures and "ok",
# status 0. Faults:
#   wakes-at-rest   a pad at rest wakes the wait: "FAIL", status 1
#   never-ends      it never ends
#   says-skipped    it ends with status 77 (a skip, to ctest)
# shellcheck shell=bash disable=SC2154
# ($fault comes from the program that sources this.)
wakes=3
[ "$fault" != wakes-at-rest ] || wakes=500
echo "a 2000 ms wait without a pad: 2 wake-up(s), 0 ms of processor time"
echo "a 2000 ms wait with a pad at rest (its device in the wait): $wakes wake-up(s), 0 ms of processor time"
echo "a pad's press ended a 10000 ms wait after 200 ms (input)"
echo "a 2000 ms wait with a pad pulled out: 2 wake-up(s), 0 ms of processor time"
case "$fault" in
  wakes-at-rest) echo FAIL; exit 1 ;;
  never-ends) while :; do sleep 1; done ;;
  says-skipped) exit 77 ;;
esac
echo ok
exit 0
