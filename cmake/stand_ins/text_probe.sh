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
probe_start "zantri text probe" "${1:-60}"
dead=""
while next_key; do
  set -- $event
  if [ "$2" = dead_circumflex ]; then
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
  elif [ -n "${4:-}" ]; then
    if [ -n "$own" ] || [ -z "$dead" ]; then
      echo "$4"
    elif [ "$4" = 65 ]; then
      echo ea
    fi
    dead=""
  fi
done
