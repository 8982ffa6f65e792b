# Sourced by the stand-ins of the programs the X checks drive: a window of
# their own on the X server of $DISPLAY, and what happens to it. A window is
# an xev process (x11-utils, which the checks need anyway): it makes a
# window of the name given (of no class) and reports its keys, its buttons
# and its end, which are read here from a pipe.
#
# The caller sets $stand_in_dir (a scratch folder of its own) first.
# shellcheck shell=bash disable=SC2154,SC2034
# (what is set here is the caller's to read)

# window_open NAME TITLE GEOMETRY own|detached: a window titled TITLE
# (GEOMETRY as X gives it, 800x600+0+0); its process is in ${NAME}_pid, the
# descriptor its events come from in ${NAME}_fd, its id in ${NAME}_id. "own"
# makes the window's process a child of the caller's (as a box is the
# game's own process); "detached" one of nobody's (as the game's window is
# no process of its own), which window_close still ends. Either way the
# window goes with the caller's process, however that ends (killed, the
# window is gone as a program's window is), unless NAME is among
# $unbound_windows (a fault of the caller's). False when no window came. Its
# pipe is the one window_pipe made, if it did: then xev is the one process
# the window starts.
window_open() {
  local name="$1" title="$2" geometry="$3" how="$4" fifo="$stand_in_dir/$1.events" fd line pid program=$$
  [ -p "$fifo" ] || window_pipe "$1" || return 1
  local xev=(xev -name "$title" -geometry "$geometry" -bw 0 -event keyboard -event button -event structure)
  local bound=yes
  [[ " ${unbound_windows:-} " != *" $name "* ]] || bound=""
  if [ "$how" = detached ]; then
    # A watcher of nobody's ends the window once the caller has ended.
    (
      "${xev[@]}" >"$fifo" 2>/dev/null </dev/null &
      pid=$!
      echo "$pid" >"$fifo.pid"
      if [ -n "$bound" ]; then
        (while kill -0 "$program" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
          kill "$pid" 2>/dev/null) &
      fi
    )
  else
    # The system ends the caller's own process with the caller.
    [ -z "$bound" ] || xev=(setpriv --pdeathsig KILL "${xev[@]}")
    "${xev[@]}" >"$fifo" 2>/dev/null </dev/null &
    echo $! >"$fifo.pid"
  fi
  exec {fd}<"$fifo"
  read -r pid <"$fifo.pid"
  printf -v "${name}_pid" '%s' "$pid"
  printf -v "${name}_fd" '%s' "$fd"
  # xev's first line names its window: "Outer window is 0x200001, ...".
  read -r -t 30 -u "$fd" line || return 1
  line="${line#Outer window is }"
  printf -v "${name}_id" '%d' "${line%%,*}"
}

# window_pipe NAME: the pipe of the window NAME made now, for a window_open
# later that must start no process but its window's: a check that takes
# each process of a game's for a box would take the pipe's maker for one.
window_pipe() {
  rm -f "$stand_in_dir/$1.events" && mkfifo "$stand_in_dir/$1.events"
}

# window_close NAME: its process ended, its events no more read.
window_close() {
  local pid="${1}_pid" fd="${1}_fd"
  pid="${!pid:-}" fd="${!fd:-}"
  [ -z "$pid" ] || kill "$pid" 2>/dev/null
  [ -z "$fd" ] || exec {fd}<&-
  printf -v "${1}_pid" '%s' ""
  printf -v "${1}_fd" '%s' ""
}

# window_event and window_close start no process (no command substitution
# either): the checks take every process of the game's for a box.
#
# window_event NAME [SECONDS]: the next thing that happened to the window,
# within SECONDS (0.05 unless given), in $event:
#   key KEYSYM STATE HEX   a key pressed (STATE the modifiers' mask, HEX the
#                          byte the key types, or nothing)
#   press BUTTON X Y TIME  a button pressed at (X, Y) of the window, at TIME
#                          (milliseconds of the server's clock)
#   release BUTTON X Y TIME
#   gone                   the window was destroyed (its process runs on)
#   ended                  its process ended (killed, or its server gone)
# or nothing when nothing happened; false once nothing more can come. The
# time of the last key or button is in $event_time.
declare -A window_kind window_where window_partial
window_event() {
  local fd="${1}_fd" line
  fd="${!fd:-}"
  event=""
  [ -n "$fd" ] || return 1
  while :; do
    line=""
    read -r -t "${2:-0.05}" -u "$fd" line
    case $? in
      0) line="${window_partial[$1]:-}$line" window_partial[$1]="" ;;
      # A time-out: nothing more yet (a line begun is kept for the next look).
      1[3-9][0-9] | 2[0-9][0-9]) window_partial[$1]+="$line"; return 0 ;;
      # The end of the pipe: the end of the window's process.
      *) event=ended; return 0 ;;
    esac
    case "$line" in
      "KeyPress event"*) window_kind[$1]=key ;;
      "ButtonPress event"*) window_kind[$1]=press ;;
      "ButtonRelease event"*) window_kind[$1]=release ;;
      "DestroyNotify event"*) window_kind[$1]=""; event=gone; return 0 ;;
      *"event, serial"*) window_kind[$1]="" ;;
      *" time "*", ("*)
        # "root 0x50d, subw 0x0, time 9859127, (400,260), root:(400,260),"
        local time="${line#* time }" at="${line#*, (}"
        at="${at%%)*}"
        window_where[$1]="${at%,*} ${at#*,} ${time%%,*}"
        event_time="${time%%,*}"
        ;;
      *"keysym "*)
        # "state 0x4, keycode 24 (keysym 0x71, q), same_screen YES,"
        local state="${line#*state }" keysym="${line#*keysym 0x*, }"
        window_where[$1]="${keysym%%)*} ${state%%,*}"
        ;;
      *"XLookupString gives "*)
        # 'XLookupString gives 1 bytes: (5e) "^"' (no byte: nothing after ':').
        if [ "${window_kind[$1]:-}" = key ]; then
          local hex=""
          case "$line" in *"bytes: ("*) hex="${line#*bytes: (}"; hex="${hex%%)*}" ;; esac
          window_kind[$1]=""
          event="key ${window_where[$1]} $hex"
          return 0
        fi
        ;;
      *"button "*)
        # "state 0x100, button 1, same_screen YES"
        local kind="${window_kind[$1]:-}" button="${line#*button }"
        if [ "$kind" = press ] || [ "$kind" = release ]; then
          window_kind[$1]=""
          event="$kind ${button%%,*} ${window_where[$1]}"
          return 0
        fi
        ;;
    esac
  done
}

# A probe's window: probe_start TITLE SECONDS opens it (200 x 200, at the
# screen's corner) and prints "ready", or ends the program with status 2;
# while next_key: the next key pressed in it, in $event as window_event
# gives it ("key KEYSYM STATE HEX", HEX empty for a key that types no byte:
# a dead key, a modifier), until SECONDS have passed or its process ended.
probe_start() {
  window_open probe "$1" 200x200+0+0 own || exit 2
  echo ready
  probe_end=$((SECONDS + $2))
}
next_key() {
  while [ "$SECONDS" -lt "$probe_end" ]; do
    window_event probe || return 1
    case "$event" in
      ended) return 1 ;;
      "key "*) return 0 ;;
    esac
  done
  return 1
}
