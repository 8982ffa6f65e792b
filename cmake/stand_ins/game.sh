# Sourced by a program that stands in for the game in the checks of the
# running game (game/smoke_test.sh's X modes, game/stop_over_boxes_test.sh),
# after it set $fault: "none" for a game that does as the checks expect, or
# the name of the fault planted (below). The program's own path ($0) is the
# game's, and its arguments the game's.
#
# It plays the game's part as the checks see it, on the X server of
# $DISPLAY (cmake/stand_ins/x_window.sh): a window titled as the game's, of
# its class, and its boxes, each a window of no class shown by a process of
# its own (the game's box, "Title: text" on standard error). What the
# window shows is a word in $XDG_RUNTIME_DIR/stand-in-screen (title0,
# title1, title2, menu, menu2; black before a picture), which the stand-in
# screen checker (screen_check.sh) reads instead of the window's pixels.
#   start        a box first where the data folder is missing ("Fatal
#                Error", then status 1), the sound driver is none the game
#                knows ("Sound Error"), the progress file is damaged, or a
#                folder stands where deck.vdc belongs; then the window,
#                800 x 600 (with -16, the whole screen), the first title
#                picture (ZANTRI_START_SCENE=2: the main menu) and, with
#                ZANTRI_REPORT_FIRST_PICTURE, "first picture at" on
#                standard output
#   title        the first picture is held for two seconds of running, the
#                others each until a click; then the main menu
#   main menu    once shown, the pointer glides onto its first row, (400,
#                284); a click of button 1 there shows menu 2, one of button
#                3 on menu 2 menu 1 again, each with the glide; Down glides a
#                row further (50 points down), and a click on the fifth row
#                (the quit row) ends the game
#   keys         Ctrl+Q asks in a box ("Quit Game"; its Yes, the left half,
#                ends the game); Ctrl+I says the version; Ctrl+2 says that
#                full screen is not available; Ctrl+1 does nothing
#   boxes        a box closes on a click; a box whose process ended, or
#                whose window another program destroyed, is closed (without
#                a word of the game's X connection)
#   the end      a stop request (SIGTERM, SIGINT), the window destroyed or
#                its server gone end the game in order (status 0), the box
#                it shows with it; killed, it leaves nothing on the desktop
#                (its box's process and its windows end with it)
# Faults:
#   quit-yes-ignored           the quit box's Yes does not end the game
#   quick-tap-lost             a click whose press and release come together
#                              is not seen
#   x-error-at-destroy         the window destroyed, an X error is reported
#   hangs-without-server       the game runs on when its X server is gone
#   no-full-screen             -16 keeps the 800 x 600 window
#   grows-at-ctrl-2            Ctrl+2 makes the window the screen's size
#   box-through-dialog-program a box whose process was ended comes again
#                              through the desktop's dialog program
#   black-first-picture        the first picture is reported while the
#                              window is still black
#   KIND-box-outlives          the box KIND (notice, quit, version, full,
#                              sound, fatal, deck) outlives the game
#   KIND-box-holds             a stop request waits for the box KIND to close
#   every-box-holds            a stop request waits for every box to close
#   fatal-status-0             the fatal error ends with status 0
#   box-outlives-a-killed-game the game killed, its box's process and window
#                              stay
#   window-outlives-a-killed-game the game killed, its window stays
#   box-end-told-as-x-loss     a box whose window was closed from outside
#                              says the game's X connection was lost
# shellcheck shell=bash disable=SC2154,SC2086
# ($fault comes from the program that sources this; an event is split into
# its words on purpose.)
caption="Zantri! Vexen's Morvane MOD"
stand_in_dir="$(mktemp -d)"
case "$fault" in
  box-outlives-a-killed-game) unbound_windows=box ;;
  window-outlives-a-killed-game) unbound_windows=main ;;
esac
. "$(dirname "${BASH_SOURCE[0]}")/x_window.sh"
screen_file="${XDG_RUNTIME_DIR:-$stand_in_dir}/stand-in-screen"
stop=""
trap 'stop=1' TERM INT

show() { echo "$1" >"$screen_file"; }
# ctrl key KEYSYM STATE [HEX]: the key came with Ctrl held.
ctrl() { [ $(($3 & 4)) != 0 ]; }
# A twentieth of a second with nothing to read: a pipe nobody writes to
# (a sleep would be a process of the game's, which the checks take for a box).
mkfifo "$stand_in_dir/idle"
exec {idle_fd}<>"$stand_in_dir/idle"
idle() { read -r -t 0.05 -u "$idle_fd" _; }

# The end, in order unless a fault holds a box open.
box_kind=""
finish() {
  if [ -n "$box_kind" ] && [ "$fault" != "$box_kind-box-outlives" ]; then
    window_close box
    wait "$box_pid" 2>/dev/null
  fi
  window_close main
  [ -z "${deck_lost:-}" ] || echo "$caption: the starter deck could not be saved" >&2
  rm -rf "$stand_in_dir"
  exit "$1"
}

# open_box KIND TITLE TEXT: the box, shown by a process of the game's own,
# and no other (its pipe is made here, before any check looks).
window_pipe box
open_box() {
  box_kind="$1"
  echo "$2: $3" >&2
  window_open box "$2" 300x120+362+324 own || finish 1
  box_title="$2" box_text="$3"
}
# box_event: what the open box did: "" (nothing), "yes", "no" (clicked on
# its left or right half), or "closed" (its process ended, or its window
# was destroyed).
box_event() {
  box_said=""
  window_event box || { box_said=closed; return; }
  case "$event" in
    ended | gone)
      [ "$fault" != box-end-told-as-x-loss ] || echo "video: the connection to the X server $DISPLAY was lost" >&2
      local pid="$box_pid"
      [ "$event" = ended ] || window_close box
      wait "$pid"
      local status=$?
      box_said=closed
      # Ended under the game (by a signal): shown again by another program.
      if [ "$fault" = box-through-dialog-program ] && [ "$status" -gt 128 ]; then
        zenity --info --title "$box_title" --text "$box_text" >/dev/null 2>&1
      fi
      ;;
    "release 1 "*)
      local x="${event#release 1 }"
      x="${x%% *}"
      if [ "$x" -lt 150 ]; then box_said=yes; else box_said=no; fi
      ;;
  esac
  if [ -n "$box_said" ]; then
    [ "$box_said" = closed ] || { window_close box; wait "$box_pid" 2>/dev/null; }
    box_kind=""
  fi
}
# A stop request ends the game over its box, unless a fault holds it.
stop_now() {
  [ -n "$stop" ] && [ "$fault" != "$box_kind-box-holds" ] && { [ -z "$box_kind" ] || [ "$fault" != every-box-holds ]; }
}

# A box at the start, before the window: the game waits on it.
start_box() {
  open_box "$@"
  while [ -n "$box_kind" ]; do
    stop_now && finish 0
    box_event
  done
}

# ---- the start ----------------------------------------------------------
common="${XDG_DATA_HOME:-$HOME/.local/share}/zantri-morvane/Zantri! Morvane Common"
if [ -z "${ZANTRI_DATA_DIR:-}" ] && [ ! -d "$(dirname "$0")/data" ]; then
  open_box fatal "Fatal Error" "A part of the game's data is missing."
  while [ -n "$box_kind" ] && ! stop_now; do box_event; done
  if [ "$fault" = fatal-status-0 ]; then finish 0; else finish 1; fi
fi
case "${SDL_AUDIODRIVER:-}" in
  "" | dummy | pulseaudio | pipewire | alsa) ;;
  *) start_box sound "Sound Error" "No sound device could be opened; the game plays without sound." ;;
esac
if [ -f "$common/system.dat" ] && [ "$(cat "$common/system.dat")" != progress ]; then
  start_box notice "$caption" "The progress file is damaged; the game starts without it."
fi
if [ -d "$common/deck.vdc" ]; then
  deck_lost=1
  start_box deck "$caption" "The deck cannot be saved where deck.vdc is a folder; nothing is lost yet."
fi

show black
window_open main "$caption" 800x600+0+0 detached || finish 1
# xdotool's words are not the game's: an X error of its own (a window
# destroyed under it) goes nowhere.
xdotool set_window --class zantri --classname zantri "$main_id" 2>/dev/null
if [ "${1:-}" = -16 ] && [ "$fault" != no-full-screen ]; then
  xdotool windowsize "$main_id" 1024 768 windowmove "$main_id" 0 0 2>/dev/null
fi
glide() { xdotool mousemove --window "$main_id" "$1" "$2" 2>/dev/null; }
if [ "${ZANTRI_START_SCENE:-}" = 2 ]; then
  glide 400 284
  show menu
else
  show title0
fi
if [ -n "${ZANTRI_REPORT_FIRST_PICTURE:-}" ]; then
  [ "$fault" != black-first-picture ] || show black
  echo "first picture at 40 ms"
fi

# ---- the frames: a twentieth of a second each -----------------------------
read -r screen <"$screen_file"
frames=0
row=0
glided="${ZANTRI_START_SCENE:-}"
pressed_at=""
while :; do
  stop_now && finish 0
  if [ -n "$box_kind" ]; then
    kind="$box_kind"
    box_event
    [ "$kind:$box_said" = quit:yes ] && [ "$fault" != quit-yes-ignored ] && finish 0
    continue
  fi
  if [ -n "$main_fd" ]; then window_event main || event=ended; else idle; event=""; fi
  frames=$((frames + 1))
  if [ "$screen" = black ] && [ "$frames" -gt 20 ]; then screen=title0; show title0; fi
  if [ "$screen" = title0 ] && [ "$frames" -gt 40 ]; then screen=title1; show title1; fi
  case "$screen" in menu | menu2) [ -n "$glided" ] || { glide 400 284; glided=1; row=0; } ;; esac
  case "$event" in
    ended)
      [ "$fault" = hangs-without-server ] || finish 0
      window_close main
      ;;
    gone)
      if [ "$fault" = x-error-at-destroy ]; then
        echo "X Error of failed request:  BadWindow (invalid Window parameter)" >&2
      fi
      finish 0
      ;;
    "key q "*) ctrl $event && open_box quit "Quit Game" "Quit Zantri! Vexen's Morvane MOD?" ;;
    "key i "*) ctrl $event && open_box version "$caption" $'\nVersion 1.0.0' ;;
    "key 2 "*)
      if ctrl $event; then
        # Grown before the box: the check ends every process of the game's
        # once a box is there, and would end xdotool with it.
        [ "$fault" != grows-at-ctrl-2 ] || xdotool windowsize "$main_id" 1024 768 2>/dev/null
        open_box full "$caption" "Full Screen is not available here; the game stays in its window."
      fi
      ;;
    "key Down "*)
      case "$screen" in menu | menu2) [ "$row" -lt 4 ] && row=$((row + 1)) && glide 400 $((284 + 50 * row)) ;; esac
      ;;
    "press "*) pressed_at="${event##* }" ;;
    "release "*)
      set -- $event
      # A press and its release within the same few milliseconds: a quick tap.
      [ "$fault" = quick-tap-lost ] && [ $(($5 - ${pressed_at:-0})) -lt 20 ] && continue
      case "$screen:$2" in
        title1:1) screen=title2 ;;
        title2:1) screen=menu glided="" ;;
        menu:1 | menu2:1)
          if [ "$4" -ge 460 ] && [ "$4" -le 500 ]; then finish 0; fi
          [ "$screen" = menu ] && [ "$4" -ge 234 ] && [ "$4" -le 300 ] && screen=menu2 glided=""
          ;;
        menu2:3) screen=menu glided="" ;;
      esac
      show "$screen"
      ;;
  esac
done
