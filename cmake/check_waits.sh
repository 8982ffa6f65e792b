# Sourced by the checks that start an X server or a program of their own.
# Every wait here ends as soon as what it waits for happens, or as soon as
# the process it waits on has ended (it cannot happen any more), and at the
# latest after ZANTRI_SMOKE_WAIT seconds of wall time (the suite scales it
# for slow builds): never after a count of tries, which a loaded machine
# stretches without limit, and never for a process that is gone.
#
# A check that fails says so as it goes, and ends with every verdict:
# - a wait that lasts says so on the check's standard error every
#   $say_every seconds (what it waits for, how long of how long);
# - once a wait of the check's whole length ($wait_s) ran out (what it
#   waited for never came: the check fails), every later wait of the check
#   lasts at most $short_wait_s, so that the rows after a fault still get
#   verdicts of their own instead of each waiting out the whole time;
# - with ZANTRI_CHECK_BUDGET set (the suite sets it below the test's time
#   limit), no wait goes past that many seconds from the sourcing of this
#   file, and out_of_time tells a check that its time is spent: its rows
#   left say so at once.
#
# The caller sets $work (a scratch folder) first.
wait_s="${ZANTRI_SMOKE_WAIT:-60}"
short_wait_s=$((wait_s / 8))
[ "$short_wait_s" -ge 5 ] || short_wait_s=5
[ "$short_wait_s" -le "$wait_s" ] || short_wait_s="$wait_s"
say_every=30
check_budget="${ZANTRI_CHECK_BUDGET:-}"
check_end=""
[ -z "$check_budget" ] || check_end=$((SECONDS + check_budget))
say() { echo "$*" >&2; }

# out_of_time: the check's budget is spent.
out_of_time() { [ -n "$check_end" ] && [ "$SECONDS" -ge "$check_end" ]; }

# waits_ran_out: a wait of the check's whole length ran out (noted in
# $work, so that waits in subshells count too).
waits_ran_out() { [ -e "$work/.a-wait-ran-out" ]; }

# not_reached NAME: true (and the row's verdict said) once the check's time
# is spent: the caller counts the row as failed and goes on to the next.
not_reached() {
  out_of_time || return 1
  echo "FAIL: $1: not run: the check's ${check_budget} s are spent" >&2
}

# A wait's turns, for the waits below: begin_wait SECONDS, then go_on WHAT...
# before each look after the first: false once the wait's time is up. Both
# set the calling wait's locals (limit wait_asked wait_began wait_said).
begin_wait() {
  wait_asked="$1" wait_began=$SECONDS wait_said=0
  limit="$1"
  if waits_ran_out && [ "$limit" -gt "$short_wait_s" ]; then limit="$short_wait_s"; fi
  if [ -n "$check_end" ] && [ "$limit" -gt $((check_end - SECONDS)) ]; then
    limit=$((check_end - SECONDS))
    [ "$limit" -ge 0 ] || limit=0
  fi
}
go_on() {
  local spent=$((SECONDS - wait_began))
  if [ "$spent" -ge "$limit" ]; then
    # A wait of the whole length: what it waited for never came.
    [ "$wait_asked" -lt "$wait_s" ] || : >"$work/.a-wait-ran-out"
    if [ "$wait_asked" -ge "$wait_s" ] || [ "$limit" -lt "$wait_asked" ]; then
      say "gave up waiting for $* after ${spent} s"
    fi
    return 1
  fi
  if [ $((spent / say_every)) -gt "$wait_said" ]; then
    wait_said=$((spent / say_every))
    say "still waiting for $* (${spent} s of ${limit} s)"
  fi
  sleep 0.1
}

# wait_until SECONDS COMMAND...: true once COMMAND is; false after SECONDS.
wait_until() {
  local limit wait_asked wait_began wait_said
  begin_wait "$1"
  shift
  until "$@"; do
    go_on "$@" || return 1
  done
}

# running PID: the process has not ended.
running() { [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null; }

# wait_on PID COMMAND...: true once COMMAND is; false once it is not and the
# process PID has ended (looked at once more after its end), or after
# $wait_s seconds.
wait_on() {
  local pid="$1" limit wait_asked wait_began wait_said
  shift
  begin_wait "$wait_s"
  until "$@"; do
    if ! running "$pid"; then
      "$@"
      return
    fi
    go_on "$@" || return 1
  done
}

# wait_for_end PID [SECONDS]: true once the process PID has ended (within
# $wait_s seconds, or SECONDS).
wait_for_end() {
  local pid="$1" limit wait_asked wait_began wait_said name=""
  begin_wait "${2:-$wait_s}"
  running "$pid" && read -r name <"/proc/$pid/comm" 2>/dev/null
  while running "$pid"; do
    go_on "the end of process $pid${name:+ ($name)}" || return 1
  done
}

# end_process PID [SECONDS]: asks the process to end, gives it time to end
# in order (SECONDS, or a whole wait; 0 after a stop request already waited
# out), then ends it for good.
end_process() {
  local pid="$1"
  running "$pid" || return 0
  kill "$pid" 2>/dev/null
  wait_for_end "$pid" "${2:-$wait_s}" || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# limited OUT COMMAND...: COMMAND, its output and errors to the file OUT,
# given as long as a wait ($wait_s, shortened as above): one that has not
# ended by then is ended (a few seconds to end in order, then for good),
# with status 124 as timeout gives.
limited() {
  local out="$1"
  shift
  "$@" >"$out" 2>&1 &
  local pid=$!
  if wait_for_end "$pid"; then
    wait "$pid"
    return
  fi
  end_process "$pid" "$short_wait_s"
  return 124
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
