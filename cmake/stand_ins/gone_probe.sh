# Sourced by a program that stands in for zantri_gone_probe
# (window_gone_test.sh) after it set $fault: a window, "zantri gone probe",
# that prints "ready", then "posted" every twentieth of a second, and
# "closed" once its window was destroyed, ending with status 0. Faults:
#   x-error-at-destroy   the window destroyed, an X error ends it (status 1)
#   never-closes         it goes on as if its window stood
# shellcheck shell=bash disable=SC2154
# ($fault comes from the program that sources this.)
stand_in_dir="$(mktemp -d)"
trap 'rm -rf "$stand_in_dir"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/x_window.sh"
window_open probe "zantri gone probe" 200x200+0+0 own || exit 2
echo ready
while :; do
  window_event probe || break
  echo posted
  case "$event" in
    gone | ended)
      case "$fault" in
        x-error-at-destroy) echo "X Error of failed request:  BadWindow (invalid Window parameter)" >&2; exit 1 ;;
        never-closes) window_close probe; while sleep 0.05; do echo posted; done ;;
      esac
      echo closed
      window_close probe
      exit 0
      ;;
  esac
done
exit 1
