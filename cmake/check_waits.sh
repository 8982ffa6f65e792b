# Sourced by the checks that start an X server or a program of their own.
# Every wait here ends as soon as what it waits for happens, or as soon as
# the process it waits on has ended (it cannot happen any more), and at the
# latest after ZANTRI_SMOKE_WAIT seconds of wall time (the suite scales it
# for slow builds): never after a count of tries, which a loaded machine
# stretches without limit, and never for a process that is gone.
#
# The caller sets $work (a scratch folder) first.
wait_s="${ZANTRI_SMOKE_WAIT:-60}"

# wait_until SECONDS COMMAND...: true once COMMAND is; false after SECONDS.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# running PID: the process has not ended.
running() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# wait_on PID COMMAND...: true once COMMAND is; false once it is not and the
# process PID has ended (looked at once more after its end), or after
# $wait_s seconds.
wait_on() {
  local pid="$1"
  shift
  local end=$((SECONDS + wait_s))
  until "$@"; do
    if ! running "$pid"; then
      "$@"
      return
    fi
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# wait_for_end PID [SECONDS]: true once the process PID has ended (within
# $wait_s seconds, or SECONDS).
wait_for_end() {
  local pid="$1" end=$((SECONDS + ${2:-$wait_s}))
  while running "$pid"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# end_process PID: asks the process to end, gives it time to end in order,
# then ends it for good.
end_process() {
  local pid="$1"
  running "$pid" || return 0
  kill "$pid" 2>/dev/null
  wait_for_end "$pid" || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# start_xvfb [SCREEN]: a virtual X server without a window manager (screen
# 640x480x24 unless given), its process in $xpid, DISPLAY set; false when it
# could not start (it ended, or gave no display in time).
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-640x480x24}" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  wait_on "$xpid" test -s "$work/display" || { xpid=""; return 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
}

# clean_up_check: the check's program ($ppid_) is ended before its X server
# ($xpid), and given time to end in order; then the scratch folder goes
# (kept with KEEP set).
clean_up_check() {
  end_process "${ppid_:-}"
  [ -z "${xpid:-}" ] || kill "$xpid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}

# stand_in_dialog_programs: a folder ($work/stand-in, to be put first on the
# PATH of the programs checked) of programs named as the desktop's dialog
# programs (zenity, kdialog), each of which notes in $work/dialog-programs
# that it was called, and fails as a program that cannot show its dialog.
# A box of the game's own never goes through one, whether or not the real
# ones are installed: dialog_programs_called is true, and says which were
# called, once one was.
stand_in_dialog_programs() {
  local program
  mkdir -p "$work/stand-in"
  for program in zenity kdialog; do
    printf '#!/bin/sh\necho "%s $*" >>%q\nexit 255\n' "$program" "$work/dialog-programs" >"$work/stand-in/$program"
    chmod +x "$work/stand-in/$program"
  done
}
dialog_programs_called() {
  [ -s "$work/dialog-programs" ] || return 1
  echo "a box came through a dialog program: $(tr '\n' ';' <"$work/dialog-programs")"
}
