# Sourced by a program that stands in for zantri_text_probe (dead_keys_test.sh)
# after it set $fault: a window, "zantri text probe", that prints "ready",
# then the code point of each text a key types, in hexadecimal, until
# SECONDS ($1) have passed or a stop request. With "own-dead-keys" ($2), a
# dead circumflex types its accent ("^") as a key of its own; without, the
# desktop's rules compose it: with e "ê", with a second one "^", with b
# nothing. Faults:
#   own-keys-composed   the desktop's rules compose the dead keys the
#                       program composes itself
#   last-key-dropped    a dead key after a dead key types nothing
# shellcheck shell=bash disable=SC2154,SC2086
# ($fault comes from the program that sources this; an event is split into
# its words on purpose.)
stand_in_dir="$(mktemp -d)"
trap 'rm -rf "$stand_in_dir"' EXIT
trap 'exit 0' TERM INT
. "$(dirname "${BASH_SOURCE[0]}")/x_window.sh"
own="${2:-}"
[ "$fault" != own-keys-composed ] || own=""
window_open probe "zantri text probe" 200x200+0+0 own || exit 2
echo ready
end=$((SECONDS + ${1:-60}))
dead=""
while [ "$SECONDS" -lt "$end" ]; do
  window_event probe || break
  case "$event" in
    ended) break ;;
    "key dead_circumflex "*)
      if [ -n "$own" ]; then
        [ "$fault" = last-key-dropped ] && [ -n "$dead" ] && { dead=""; continue; }
        echo 5e
        dead=1
      elif [ -n "$dead" ]; then
        echo 5e
        dead=""
      else
        dead=1
      fi
      ;;
    "key "*)
      set -- $event
      [ -n "${4:-}" ] || continue
      if [ -n "$own" ]; then
        echo "$4"
      elif [ -n "$dead" ]; then
        [ "$4" != 65 ] || echo ea
      else
        echo "$4"
      fi
      dead=""
      ;;
  esac
done
