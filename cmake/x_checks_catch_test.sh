#!/usr/bin/env bash
# The checks that drive a program on an X server of their own fail when the
# program does wrong: each runs here on a program that stands in for the
# real one (cmake/stand_ins/, each a window of xev's that reads what is done
# to it), once with a fault planted (it must fail) and once doing right (it
# must pass). One group of rows a run:
#   smoke      game/smoke_test.sh in each of its X modes
#   boxes      game/stop_over_boxes_test.sh: its stops over every box, and
#              a check whose every row fails ends within its time
#   box_ends   game/stop_over_boxes_test.sh: the game killed over its box,
#              and its box ended from the desktop
#   probes     the host's checks: dead keys, a window gone, a pad at rest,
#              typing on a layout (platform/os/sdl/probe/,
#              platform/input/probe/)
#   survivors  game/no_survivors_test.sh
# The rows hold whether the desktop's dialog programs (zenity, kdialog) and
# input method are installed or not: none of them is reached.
#   x_checks_catch_test.sh SOURCE_ROOT GROUP
# Exit 77 means skipped (a program the checks need is not here: a check
# that skips is a row that fails).
set -u
root="$1"
group="$2"
for tool in Xvfb xdotool xwininfo xwd xev evilwm setxkbmap dbus-daemon setsid setpriv; do
  command -v "$tool" >/dev/null || exit 77
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Every scratch folder of the checks and the stand-ins is made in ours: one
# that a killed stand-in leaves goes with it.
mkdir -p "$work/tmp"
export TMPDIR="$work/tmp"
stand_ins="$root/cmake/stand_ins"
# Each wait of the checks: long enough for a stand-in on a busy machine.
export ZANTRI_SMOKE_WAIT=10
. "$root/cmake/planted_rows.sh"

# stand_in KIND FAULT [NAME]: a program named NAME (KIND unless given) in a
# folder of its own, beside a data folder, that is the stand-in KIND
# (cmake/stand_ins/KIND.sh) with FAULT planted ("none": none).
stand_in() {
  local folder="$work/$1-$2"
  mkdir -p "$folder/data"
  printf '#!/usr/bin/env bash\nfault=%q\n. %q\n' "$2" "$stand_ins/$1.sh" >"$folder/${3:-$1}"
  chmod +x "$folder/${3:-$1}"
  echo "$folder/${3:-$1}"
}

case "$group" in
  smoke)
    smoke() { "$root/game/smoke_test.sh" "$1" "$(stand_in game "$2" zantri)" "$stand_ins/screen_check.sh"; }
    # mode | fault the mode exists to catch (one row each, beside the game
    # that does right in that mode)
    while IFS='|' read -r mode fault; do
      row "$mode: $fault" fail smoke "$mode" "$fault"
      row "$mode: a game that does right" pass smoke "$mode" none
    done <<'ROWS'
xvfb|quit-yes-ignored
xvfb-menu|quick-tap-lost
xvfb-destroyed|x-error-at-destroy
xvfb-server-gone|hangs-without-server
xvfb-full|no-full-screen
xvfb-bare|grows-at-ctrl-2
xvfb-first-picture|black-first-picture
xvfb-term-box|notice-box-outlives
ROWS
    # A box whose process was ended, shown again through a dialog program:
    # caught by the stand-ins of the dialog programs the check puts first
    # on the game's PATH.
    row "xvfb-bare: box-through-dialog-program" fail \
      env ZANTRI_DIALOG_PROGRAMS=stand-in "$root/game/smoke_test.sh" xvfb-bare \
      "$(stand_in game box-through-dialog-program zantri)" "$stand_ins/screen_check.sh"
    row "xvfb-bare: a game that does right, with the dialog programs' stand-ins" pass \
      env ZANTRI_DIALOG_PROGRAMS=stand-in "$root/game/smoke_test.sh" xvfb-bare \
      "$(stand_in game none zantri)" "$stand_ins/screen_check.sh"
    ;;
  boxes)
    boxes_check="$root/game/stop_over_boxes_test.sh"
    for fault in quit-box-holds version-box-outlives fatal-status-0; do
      row "$fault" fail "$boxes_check" "$(stand_in game "$fault" zantri)"
    done
    row "a game that does right" pass "$boxes_check" "$(stand_in game none zantri)"
    rows_of_the_check=$(sed -n 's/^passed: \([0-9]*\) rows.*/\1/p' "$work/out")
    # Every box holding the game at a stop request: the check fails row
    # after row, and still ends within its time with each row's verdict.
    row "every-box-holds: each row told, within the check's time" pass \
      told_within 60 20 "${rows_of_the_check:-0}" "$boxes_check" "$(stand_in game every-box-holds zantri)"
    ;;
  box_ends)
    # The game killed over its box, and its box ended from the desktop: the
    # check's rows of those endings, each fault with the rows it must fail.
    boxes_check="$root/game/stop_over_boxes_test.sh"
    while IFS='|' read -r fault rows; do
      row "$fault" fail env ZANTRI_BOX_ROWS="$rows" "$boxes_check" "$(stand_in game "$fault" zantri)"
    done <<'ROWS'
box-outlives-a-killed-game|the game killed$
window-outlives-a-killed-game|^quit question, the game killed$
box-end-told-as-x-loss|^quit question, its box (killed|destroyed)$
ROWS
    row "a game that does right" pass env ZANTRI_BOX_ROWS='killed|destroyed' "$boxes_check" \
      "$(stand_in game none zantri)"
    ;;
  probes)
    probe_dir="$root/platform/os/sdl/probe"
    for fault in own-keys-composed last-key-dropped none; do
      expected=fail
      [ "$fault" = none ] && expected=pass
      row "dead keys: $fault" "$expected" "$probe_dir/dead_keys_test.sh" "$(stand_in text_probe "$fault")"
    done
    for fault in x-error-at-destroy never-closes none; do
      expected=fail
      [ "$fault" = none ] && expected=pass
      row "window gone: $fault" "$expected" "$probe_dir/window_gone_test.sh" "$(stand_in gone_probe "$fault")"
    done
    for fault in wakes-at-rest never-ends says-skipped none; do
      expected=fail
      [ "$fault" = none ] && expected=pass
      row "pad at rest: $fault" "$expected" "$probe_dir/pad_rest_test.sh" "$(stand_in pad_rest_probe "$fault")"
    done
    # The rows of plain keys (the stand-in types each key's own text): a
    # BackSpace among quick keys, and quick keys at all.
    for fault in backspace-late quick-key-lost none; do
      expected=fail
      [ "$fault" = none ] && expected=pass
      row "layouts: $fault" "$expected" env 'ZANTRI_LAYOUT_ROWS=^us C\.UTF-8$' \
        "$root/platform/input/probe/layouts_test.sh" "$(stand_in key_text_probe "$fault")" /bin/false /bin/false
    done
    row "layouts: a choice of rows that holds none" fail env 'ZANTRI_LAYOUT_ROWS=^no such layout$' \
      "$root/platform/input/probe/layouts_test.sh" "$(stand_in key_text_probe none)" /bin/false /bin/false
    ;;
  survivors)
    # A check that starts its X server and a program that ends with it; the
    # fault: one more program that runs on without its server and through
    # a stop request.
    for fault in runs-on none; do
      printf '%s\n' '#!/usr/bin/env bash' "work=\"\$(mktemp -d)\"" ". '$root/cmake/check_waits.sh'" \
        'trap clean_up_check EXIT' 'start_xvfb || exit 1' \
        "[ $fault = none ] || (trap '' TERM HUP; while :; do sleep 1; done) &" \
        'xev -name "a program of the check" >/dev/null 2>&1 &' 'ppid_=$!' 'wait "$ppid_"' >"$work/check-$fault"
      chmod +x "$work/check-$fault"
    done
    row "a program that outlives its server" fail "$root/game/no_survivors_test.sh" "$work/check-runs-on"
    row "programs that end with their server" pass "$root/game/no_survivors_test.sh" "$work/check-none"
    ;;
  *)
    echo "unknown group $group" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
