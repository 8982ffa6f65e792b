#!/usr/bin/env bash
# Every start that cannot show the game ends with a non-zero status and says
# why, so that a launcher or a script can tell a failed start from a game
# that ran:
#   no display         no X server or compositor named (DISPLAY unset)
#   no video driver    the window cannot be made (a video driver that is none)
#   no data            the program without its data tree beside it
#   damaged record     the installation record in the settings does not decode
#   8-bit screen       an X server of 8-bit colours (told in a box too, which
#                      a player closes, or a stop request to its process)
# (A start that shows the game ends with status 0: the smoke checks.)
#   start_failures_test.sh GAME
# ZANTRI_START_FAILURE_CASES names the groups of cases to run (default all:
# "plain damaged alone 8-bit"; the check of this check runs one of them on
# programs that stand in for the game).
set -u
game="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy ZANTRI_MULTI_INSTANCE=1
unset WAYLAND_DISPLAY
# Each start gets ZANTRI_SMOKE_WAIT seconds (the suite scales it for slow
# builds); it is waited on, and ends far sooner. Once one has not ended in
# its time, the later ones get less, and with ZANTRI_CHECK_BUDGET the cases
# the check's time does not reach say so (cmake/check_waits.sh): each case
# says its verdict as it ends, and the check ends within its time.
export ZANTRI_SMOKE_WAIT="${ZANTRI_SMOKE_WAIT:-120}"
. "$(dirname "$0")/../cmake/check_waits.sh"
failures=0
cases=" ${ZANTRI_START_FAILURE_CASES:-plain damaged alone 8-bit} "
runs() { [[ "$cases" == *" $1 "* ]]; }

# Runs the game in a fresh home of its own; $1 the case's name, $2 a
# pattern its output must hold, then the environment changes and the command.
check() {
  local name="$1" pattern="$2"
  shift 2
  if not_reached "$name"; then
    failures=$((failures + 1))
    return
  fi
  local home="$work/$name"
  mkdir -p "$home/config/zantri" "$home/data"
  [ "$name" != "damaged record" ] || printf '%s\n' '# Zantri settings. Written by the program; edit with care.' \
    'key "SOFTWARE\\VELDAK\\Zantri! Morvane\\system"' 'binary "flcrc" 00112233445566778899aabbcc' \
    >"$home/config/zantri/settings"
  (cd "$home" && XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" \
    limited "$home/out" env "$@")
  local status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && grep -qE "$pattern" "$home/out"; then
    echo "ok: $name: status $status"
  else
    echo "FAIL: $name: status $status (expected non-zero, and output matching \"$pattern\"): $(cat "$home/out")" >&2
    failures=$((failures + 1))
  fi
}

# A copy of the program alone, without the data tree it finds beside itself.
mkdir -p "$work/bare"
cp "$game" "$work/bare/zantri"

if runs plain; then
  check "no display" "no display" -u DISPLAY -u SDL_VIDEODRIVER "$game" -win
  check "no video driver" "video" SDL_VIDEODRIVER=none_such "$game" -win
  check "no data" "Fatal Error" -u ZANTRI_DATA_DIR SDL_VIDEODRIVER=dummy "$work/bare/zantri" -win
  check "damaged record" "flcrc" SDL_VIDEODRIVER=dummy "$game" -win
fi

# Damaged or missing installed data: the start checks the card tables and
# every file it installed, and one the screens or the duels cannot do without
# stops it with status 1, named on standard error and in the box. Each case
# runs a copy of the program beside a copy of the data tree (links to each
# file, the one file changed a copy of its own), as "-win" and as "-autoduel",
# which never duels on broken card tables. The build's data tree may itself
# be links to another build's folders: the copy follows them, so that only
# files are links, and nothing is changed that does not lie inside the case's
# own folder as a file of its own.
data="$(realpath "$(dirname "$game")/data")"
damaged() {
  local name="$1" file="$2" how="$3" switch="$4"
  if not_reached "$name"; then
    failures=$((failures + 1))
    return
  fi
  local dir="$work/tree-$name"
  mkdir -p "$dir"
  cp "$game" "$dir/zantri"
  cp -rsL "$data" "$dir/data"
  local target="$dir/data/$file" size
  size=$(stat -L -c %s "$target")
  cp --remove-destination "$(readlink -f "$target")" "$target"
  if [ -L "$target" ] || [ ! -f "$target" ] || [ "$(realpath "$target")" != "$(realpath "$dir")/data/$file" ]; then
    echo "FAIL: $name: $target is no file of the case's own (it leads to $(realpath "$target")): left as it is" >&2
    failures=$((failures + 1))
    rm -rf "$dir"
    return
  fi
  case "$how" in
    missing) rm "$target" ;;
    empty) : >"$target" ;;
    halved) truncate -s $((size / 2)) "$target" ;;
    random) head -c "$size" /dev/urandom >"$target" ;;
  esac
  local home="$work/$name"
  mkdir -p "$home/config" "$home/data"
  (cd "$home" && XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" \
    limited "$home/out" env -u ZANTRI_DATA_DIR SDL_VIDEODRIVER=dummy "$dir/zantri" "$switch")
  local status=$?
  # The box names the file too; "--check-data" checks without a window.
  local told=yes
  if [ "$switch" = --check-data ]; then
    ! grep -q "Fatal Error" "$home/out" || told=no
  else
    grep -q "Fatal Error" "$home/out" && tr '\n' ' ' <"$home/out" |
      grep -q "of the game's data is \(missing\|damaged\|larger\)" || told=no
  fi
  if [ "$status" -eq 1 ] && grep -q "^data: .*/data/$file: " "$home/out" && [ "$told" = yes ]; then
    echo "ok: $name: status $status, $(grep -c '^data: ' "$home/out") file(s) named"
  else
    echo "FAIL: $name: status $status (expected 1, the file named on standard error and in the box): \
$(cat "$home/out")" >&2
    failures=$((failures + 1))
  fi
  rm -rf "$dir"
}
if runs damaged; then
  for how in missing empty halved random; do
    damaged "CARD_Prop $how" "Vask/bin#/CARD_Prop.bin" "$how" -autoduel
    damaged "title script $how" "Vask/y/title/title.txt" "$how" -win
  done
  damaged "CARD_NameENG random" "Vask/bin#/CARD_NameENG.bin" random -win
  damaged "CARD_IndxENG halved" "Vask/bin#/CARD_IndxENG.bin" halved -autoduel
  # The same check alone, as scripts/test runs it after the suite: every
  # language's tables, the listed files; and the whole tree passes it.
  damaged "CARD_NameSPA random, checked alone" "Vask/bin#/CARD_NameSPA.bin" random --check-data
  damaged "title script halved, checked alone" "Vask/y/title/title.txt" halved --check-data
  damaged "a picture emptied, checked alone" "Vask/y/title/level_up_e.zga" empty --check-data
  whole_tree() {
    not_reached "the whole tree checked alone" && return 1
    (cd "$work" && limited "$work/whole" env -u ZANTRI_DATA_DIR "$game" --check-data)
    status=$?
    if [ "$status" -eq 0 ] && grep -q "is whole" "$work/whole" && ! grep -q '^data: .*: ' "$work/whole"; then
      echo "ok: the whole tree checked alone: status 0"
    else
      echo "FAIL: the whole tree checked alone: status $status (expected 0): $(cat "$work/whole")" >&2
      return 1
    fi
  }
  whole_tree || failures=$((failures + 1))
fi

# A missing data folder is told first and alone, also to a player who has
# played before: no word on the deck (whose card tables never loaded), no
# file of the folder called missing one by one, the saves left as they were.
# Without the data tree beside the program, and with ZANTRI_DATA_DIR naming
# a folder that is not there (the card tables' own).
alone() {
  local name="$1" folder="$2"
  shift 2
  if not_reached "$name"; then
    failures=$((failures + 1))
    return
  fi
  local home="$work/alone-$name" common problem="" status
  common="$home/data/zantri-morvane/Zantri! Morvane Common"
  mkdir -p "$home/config" "$home/data"
  # Both saves, or nothing (and a failure) when either is not there.
  saves() { [ -f "$common/system.dat" ] && [ -f "$common/deck.vdc" ] && cat "$common/system.dat" "$common/deck.vdc" | md5sum; }
  # An earlier start writes the saves; it is stopped once they are there,
  # and ends in order.
  (cd "$home" && exec env -u ZANTRI_DATA_DIR XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_RUNTIME_DIR="$home" SDL_VIDEODRIVER=dummy "$game" -win >"$home/first" 2>&1) &
  local first=$!
  written() { [ -s "$common/system.dat" ] && [ -s "$common/deck.vdc" ]; }
  wait_on "$first" written || problem="the first start wrote no saves"
  kill -TERM "$first" 2>/dev/null
  wait_for_end "$first" || { problem="${problem:+$problem, }the first start did not end on a stop request"; end_process "$first" 0; }
  wait "$first"
  status=$?
  [ "$status" -eq 0 ] || problem="${problem:+$problem, }the first start ended with status $status"
  local saved
  saved=$(saves) || problem="${problem:+$problem, }no saves to keep"
  (cd "$home" && XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" \
    limited "$home/out" env -u ZANTRI_DATA_DIR SDL_VIDEODRIVER=dummy "$@")
  status=$?
  local said
  said=$(head -1 "$home/out")
  [ "$status" -eq 1 ] || problem="${problem:+$problem, }status $status"
  [ "$said" = "data: $folder: the data folder is missing" ] || problem="${problem:+$problem, }not told first"
  [ "$(grep -c '^data: \|^language: \|deck' "$home/out")" = 1 ] || problem="${problem:+$problem, }not told alone"
  grep -q "Fatal Error" "$home/out" || problem="${problem:+$problem, }no box"
  local kept
  if ! kept=$(saves); then
    problem="${problem:+$problem, }the saves are gone"
  elif [ "$kept" != "$saved" ]; then
    problem="${problem:+$problem, }the saves changed"
  fi
  if [ -z "$problem" ]; then
    echo "ok: $name: status $status, $said"
  else
    echo "FAIL: $name: $problem (expected the first start to write the saves and end in order, then status 1, the \
folder $folder told first and alone, the saves kept): $(cat "$home/first" "$home/out")" >&2
    failures=$((failures + 1))
  fi
}
if runs alone; then
  alone "no data" "$work/bare/data/Vask" "$work/bare/zantri" -win
  alone "no card tables' folder" "$work/none-such/Vask" ZANTRI_DATA_DIR="$work/none-such" "$game" -win
fi

# An X server of 8-bit colours, which the game cannot draw in: it says so in
# a box beside its window and on standard error, naming the desktop's
# colours, and ends once the box is closed: by a player (the pointer in the
# box, Return), or by a stop request sent to the box's own process. Either
# way the game ends as soon as the box goes, and no box comes back through
# another program: each closing runs with the dialog programs the machine
# has installed (zenity, kdialog, or none), and with stand-ins of them first
# on the game's PATH, which fail the case when one is called.
if ! runs 8-bit; then
  :
elif ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "skipped: 8-bit screen: no Xvfb, xdotool or xwininfo here"
else
  trap 'end_process "${gpid:-}"; [ -z "${xpid:-}" ] || kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
  caption="Zantri! Vexen's Morvane MOD"
  # The box: the window with the game's caption that is not the game's own.
  box_window() { xwininfo -root -children | grep -F "\"$caption\"" | grep -vF '("zantri"' | head -1; }
  # The box is shown: its window is there and mapped ($work/box holds where).
  # A child process of the game is not yet a box: on a busy machine it can be
  # a helper the game runs as it starts, or the box's process before its
  # window, when a key pressed where no box stands is lost and a stop request
  # can reach it before it leaves the game's handler of stop requests (which
  # only queues a quit) for its own.
  box_shown() {
    local id
    id=$(box_window | awk '{print $1}')
    [ -n "$id" ] && xwininfo -id "$id" >"$work/box" 2>/dev/null && grep -q 'Map State: IsViewable' "$work/box"
  }
  box_place() { sed -n "s/.*$1: *//p" "$work/box"; }
  box_gone() { [ -z "$(box_window)" ]; }
  # A player closes the box: the pointer into it (no window manager here:
  # the keyboard follows the pointer), then Return; again while the box
  # still stands some seconds later (a key the box did not see leaves it
  # open; one it saw ends it, and the game with it).
  close_as_a_player() {
    local x y w h limit wait_asked wait_began wait_said
    begin_wait "$wait_s"
    x=$(box_place 'Absolute upper-left X') y=$(box_place 'Absolute upper-left Y')
    w=$(box_place Width) h=$(box_place Height)
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) || return 1
    until box_gone; do
      running "$gpid" && [ $((SECONDS - wait_began)) -lt "$limit" ] || return 1
      xdotool key Return
      wait_until 5 box_gone
    done
  }
  stop_the_box() {
    local b
    for b in $(box_children); do kill -TERM "$b" 2>/dev/null; done
  }
  if start_xvfb 1024x768x8; then
    stand_in_dialog_programs
    for dialogs in installed stand-in; do
      for closing in close_as_a_player stop_the_box; do
        name="8-bit screen, box closed by $closing, dialog programs $dialogs"
        if not_reached "$name"; then
          failures=$((failures + 1))
          continue
        fi
        home="$work/8-bit-$closing-$dialogs"
        mkdir -p "$home/config" "$home/data"
        path="$PATH"
        [ "$dialogs" = installed ] || path="$work/stand-in:$PATH"
        rm -f "$work/dialog-programs"
        (cd "$home" && exec env PATH="$path" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
          XDG_RUNTIME_DIR="$home" "$game" -win >"$home/out" 2>&1) &
        gpid=$!
        box_children() { cat /proc/"$gpid"/task/*/children 2>/dev/null | tr -s ' ' '\n' | grep -v '^$'; }
        box="no box"
        if wait_on "$gpid" box_shown; then
          box="a box"
          "$closing" || box="a box not closed"
        fi
        ended="ended"
        asked=$SECONDS
        wait_for_end "$gpid" || { ended="still running $((SECONDS - asked)) s after its box"; end_process "$gpid" 0; }
        wait "$gpid"
        status=$?
        gpid=""
        again=$(dialog_programs_called)
        if [ "$status" -ne 0 ] && [ "$box" = "a box" ] && [ "$ended" = ended ] && [ -z "$again" ] &&
          grep -q "8-bit colours" "$home/out"; then
          echo "ok: $name: status $status, a box, and: $(grep 'video:' "$home/out" | tail -1)"
        else
          echo "FAIL: $name: status $status, $box, $ended${again:+, $again} (expected non-zero, a box closed and \
the game ended, no other box, and the desktop's colours named): $(cat "$home/out")" >&2
          failures=$((failures + 1))
        fi
      done
    done
  else
    echo "FAIL: 8-bit screen: could not start Xvfb: $(cat "$work/xvfb.log")" >&2
    failures=$((failures + 1))
  fi
fi

if [ "$failures" != 0 ]; then
  echo "failed: $failures cases" >&2
  exit 1
fi
