# Sourced by a program that stands in for zantri_key_text_probe
# (layouts_test.sh) after it set $fault: a window, "zantri key text probe",
# that prints "ready", then for each key "took" and what it types: its
# letter, "<" for BackSpace, "|" for Return (the letters typed here are
# those of the keys' own text: no dead key, no compose, no input method),
# until SECONDS ($1) have passed or a stop request. Faults:
#   backspace-late   a BackSpace comes out after the letters typed behind
#                    it, up to the next Return
#   quick-key-lost   a key pressed within 5 ms of the one
#                    before types nothing
# shellcheck shell=bash disable=SC2154,SC2086
# ($fault comes from the program that sources this; an event is split into
# its words on purpose.)
stand_in_dir="$(mktemp -d)"
trap 'rm -rf "$stand_in_dir"' EXIT
trap 'exit 0' TERM INT
. "$(dirname "${BASH_SOURCE[0]}")/x_window.sh"
probe_start "zantri key text probe" "${1:-60}"
late=""
last=""
while next_key; do
  set -- $event
  [ -n "${4:-}" ] || continue
  echo took
  if [ "$fault" = quick-key-lost ] && [ $((event_time - ${last:--10})) -lt 5 ]; then continue; fi
  last="$event_time"
  case "$4" in
    0d) [ -z "$late" ] || echo "$late"; late=""; echo "|" ;;
    08) if [ "$fault" = backspace-late ]; then late="$late<"; else echo "<"; fi ;;
    *) printf '%b\n' "\\x$4" ;;
  esac
done
