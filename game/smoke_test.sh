#!/usr/bin/env bash
# Starts the game, lets it run, ends it, and checks it ends cleanly.
#   headless:  SDL's dummy video driver; closed the way a desktop would.
#   xvfb:      a virtual X server; the 800 x 600 window ("-win") must show the
#              first title picture with the game's pointer; clicks skip the
#              second and third pictures; the main menu follows; Ctrl+Q and
#              Yes end the game with status 0.
#   xvfb-menu: a virtual X server; the game started at the main menu shows
#              menu 1, a click on its first row menu 2, a right click menu 1
#              again, and the same with quick taps of the buttons; the Down
#              key, held a moment or tapped, walks the pointer to its quit
#              row, and a click there ends the game with status 0.
#   xvfb-destroyed: a virtual X server; the game's window, showing the main
#              menu, is destroyed by another program (not a close request):
#              the game ends as when closed, with status 0 and no X error.
#   xvfb-server-gone: a virtual X server; it ends while the game shows the
#              main menu: the game ends in order, with status 0.
#   xvfb-full: a virtual X server with a window manager; the game ("-16"),
#              started at the main menu, must fill the screen with it scaled.
#   xvfb-bare: a virtual X server without a window manager, where nobody
#              makes a window full screen: the game ("-32"), started at the
#              main menu, shows it whole in its 800 x 600 window, and still
#              after Ctrl+2 (which a box says why) and after Ctrl+1.
#   xvfb-first-picture: a virtual X server; the moment the game reports its
#              first picture (ZANTRI_REPORT_FIRST_PICTURE, the start-up
#              figure of bench/game_under_xvfb.sh), the game is stopped and
#              its window must show a picture a player sees, not the black
#              of a picture that only begins to fade in.
#   xvfb-term-box: a virtual X server; the game starts over a damaged
#              progress file and tells so in a box: SIGTERM while the box is
#              open ends the game in order, with status 0, and the box with it.
# With ZANTRI_DIALOG_PROGRAMS=stand-in, programs named as the desktop's
# dialog programs (zenity, kdialog) stand first on the game's PATH, and the
# check fails when one was called: a box the game ends or that is ended
# under it never comes back through another program. Without it the check
# runs with whatever the machine has installed.
# The two screen modes take the screenshot checker as third argument; with
# ZANTRI_SCREENSHOT_DIR set, the screenshots are kept there as PNG files.
# Exit 77 means the test was skipped (no Xvfb or window manager here).
set -u
mode="$1"
game="$2"
check="${3:-}"
work="$(mktemp -d)"
# At the end, whatever still runs is ended: the game first, given a few
# seconds to end in order before its X server goes.
clean_up() {
  local p i
  for p in ${gpid:-} ${wpid:-} ${xpid:-}; do
    kill -CONT "$p" 2>/dev/null
    kill "$p" 2>/dev/null
    [ "$p" = "${gpid:-}" ] || continue
    for i in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$work"
}
trap clean_up EXIT
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" SDL_AUDIODRIVER=dummy

fail() { echo "FAIL: $*" >&2; exit 1; }
# Where each thread of a game that hangs stands, when a debugger is at hand.
game_stacks() {
  command -v gdb >/dev/null && kill -0 "${gpid:-0}" 2>/dev/null || return 0
  printf '\nthe game'"'"'s threads:\n'
  gdb -p "$gpid" -batch -ex "thread apply all bt 12" 2>/dev/null | grep -E '^(Thread|#)'
}

# Every wait below polls with a deadline in seconds of wall time, not a count
# of tries: on an idle machine it ends as soon as the awaited thing happens,
# and on a machine loaded many times over (each try itself slow) it still
# waits long enough. $1 is the limit; the rest is the command to try. The
# tests give sanitizer builds, several times slower, a longer limit.
LIMIT="${ZANTRI_SMOKE_WAIT:-120}"
. "$(dirname "$0")/../cmake/check_waits.sh"
if [ "${ZANTRI_DIALOG_PROGRAMS:-}" = stand-in ]; then
  stand_in_dialog_programs
  export PATH="$work/stand-in:$PATH"
fi

if [ "$mode" != headless ]; then
  for tool in Xvfb xwd xwininfo xdotool; do command -v "$tool" >/dev/null || exit 77; done
  [ "$mode" != xvfb-full ] || command -v evilwm >/dev/null || exit 77
  unset SDL_VIDEODRIVER WAYLAND_DISPLAY
  # The X and desktop-bus client libraries keep allocations until exit; in a
  # sanitizer build the leak report is for our code, which the headless run checks.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # Xvfb picks a free display itself and writes its number to fd 3. It does
  # not start over each time its last client leaves (as the checks below do
  # while they wait for the game's window): a program that connects while
  # it starts over is turned away.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  xvfb_ready() { [ -s "$work/display" ] || ! kill -0 "$xpid" 2>/dev/null; }
  wait_until "$LIMIT" xvfb_ready
  [ -s "$work/display" ] || xpid=""
  export DISPLAY=":$(tr -d '[:space:]' <"$work/display" 2>/dev/null)"
  [ -n "${xpid:-}" ] || fail "could not start Xvfb"
  if [ "$mode" = xvfb-full ]; then
    # Full screen is the window manager's to grant.
    evilwm -fn fixed >"$work/wm.log" 2>&1 &
    wpid=$!
    sleep 0.5
    kill -0 "$wpid" 2>/dev/null || fail "the window manager did not start: $(cat "$work/wm.log")"
  fi
else
  export SDL_VIDEODRIVER=dummy
fi

# Takes screenshots until the checker finds the screen ($2: title0, title1,
# title2, menu, menu2, or several between commas; further arguments go to the
# checker), keeping the last as a PNG when asked; the screen found is in
# $seen. On a busy machine the first frames, and in full screen the switch,
# can take several seconds. While the screenshot is taken and the checker
# looks, the game is stopped: on a busy machine, where each can take
# seconds, the checks would otherwise let a title picture, held for 2
# seconds, pass unseen, or let the main menu go on to its demonstration
# duel, which starts after 15 seconds of frames without input, before the
# click the check was waiting to make. Between two looks it runs half a
# second, so that an intro, a fade or a switch of screen mode goes on
# however long each look takes.
seen=""
check_shots() {
  local kind="$1" screen="$2" png=""
  shift 2
  [ -n "${ZANTRI_SCREENSHOT_DIR:-}" ] && png="$ZANTRI_SCREENSHOT_DIR/zantri-$mode-${screen//,/-}.png"
  local target=(-root)
  [ "$kind" = window ] && target=(-name "$caption")
  local end=$((SECONDS + LIMIT))
  while [ "$SECONDS" -lt "$end" ]; do
    kill -STOP "$gpid" 2>/dev/null
    # A window not yet shown, or being resized, cannot be read: try again.
    if xwd -silent "${target[@]}" >"$work/shot.xwd" 2>"$work/check.log"; then
      seen=$("$check" "$kind" "$work/shot.xwd" "$screen" "$@" $png 2>"$work/check.log")
      local found=$?
      [ "$found" = 0 ] && { kill -CONT "$gpid" 2>/dev/null; return 0; }
    fi
    # Also after a failed dump: a window not yet shown needs the game to run.
    kill -CONT "$gpid" 2>/dev/null
    kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    sleep 0.5
  done
  cat "$work/check.log" >&2
  fail "the $kind does not show $screen"
}

# The game gets a process group of its own. The checks stop it at times; a
# stopped process whose group loses its last tie to the rest of the session
# (the shell that started the test run ending while the run goes on) is sent
# a hang-up by the system, which would end the game in the middle of a check.
set -m
if [ "$mode" = xvfb-full ]; then
  # A still screen: the full-screen switch can take seconds on a busy machine.
  ZANTRI_START_SCENE=2 "$game" -16 >"$work/game.log" 2>&1 &
elif [ "$mode" = xvfb-bare ]; then
  ZANTRI_START_SCENE=2 "$game" -32 >"$work/game.log" 2>&1 &
elif [ "$mode" = xvfb-first-picture ]; then
  ZANTRI_REPORT_FIRST_PICTURE=1 "$game" -win >"$work/game.log" 2>&1 &
elif [ "$mode" = xvfb-term-box ]; then
  common="$XDG_DATA_HOME/zantri-morvane/Zantri! Morvane Common"
  mkdir -p "$common"
  echo "not a progress file" >"$common/system.dat"
  "$game" -win >"$work/game.log" 2>&1 &
elif [ "$mode" = xvfb-menu ] || [ "$mode" = xvfb-destroyed ] || [ "$mode" = xvfb-server-gone ]; then
  ZANTRI_START_SCENE=2 "$game" -win >"$work/game.log" 2>&1 &
else
  "$game" -win >"$work/game.log" 2>&1 &
fi
gpid=$!
set +m

game_gone() { ! kill -0 "$gpid" 2>/dev/null; }
# in_spells SECONDS COMMAND...: as wait_until, but the game is stopped while
# COMMAND looks, and runs a fifth of a second between two looks.
in_spells() {
  local end=$((SECONDS + $1))
  shift
  kill -STOP "$gpid" 2>/dev/null
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    kill -CONT "$gpid" 2>/dev/null
    sleep 0.2
    kill -STOP "$gpid" 2>/dev/null
  done
}
# A box is a process of the game's own while it stands.
box_children() { cat /proc/"$gpid"/task/*/children 2>/dev/null | tr -s ' ' '\n' | grep -v '^$'; }
no_box() { [ -z "$(box_children)" ]; }

# Waits for the game to end by itself; fails unless it ends with status 0.
expect_clean_end() {
  wait_until "$LIMIT" game_gone
  if kill -0 "$gpid" 2>/dev/null; then
    local stacks
    stacks="$(game_stacks)"
    kill -KILL "$gpid"
    fail "the game did not end: $(cat "$work/game.log")$stacks"
  fi
  wait "$gpid"
  local status=$?
  [ "$status" = 0 ] || fail "the game ended with status $status: $(cat "$work/game.log")"
  ! dialog_programs_called || fail "$(dialog_programs_called): $(cat "$work/game.log")"
  echo "ok: $mode"
  exit 0
}

# The same, and fails where the game's output shows that it did not end in
# order (an extended pattern, $1).
expect_end_in_order() {
  wait_until "$LIMIT" game_gone
  ! grep -qiE "$1" "$work/game.log" || fail "the game did not end in order: $(cat "$work/game.log")"
  expect_clean_end
}

if [ "$mode" = xvfb-first-picture ]; then
  caption="Zantri! Vexen's Morvane MOD"
  # Looked for often: each frame after the one reported is brighter. The
  # game's log is made as the game starts, which may be after the first look.
  reported() { [ -f "$work/game.log" ] && grep -q '^first picture at' "$work/game.log"; }
  end=$((SECONDS + LIMIT))
  until reported; do
    kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    [ "$SECONDS" -lt "$end" ] || fail "no first picture reported: $(cat "$work/game.log")"
    sleep 0.02
  done
  kill -STOP "$gpid"
  png=""
  [ -n "${ZANTRI_SCREENSHOT_DIR:-}" ] && png="$ZANTRI_SCREENSHOT_DIR/zantri-$mode.png"
  xwd -silent -name "$caption" >"$work/shot.xwd" 2>"$work/check.log" || fail "no window to dump: $(cat "$work/check.log")"
  kill -CONT "$gpid"
  "$check" window "$work/shot.xwd" seen $png >/dev/null 2>"$work/check.log" ||
    fail "the frame reported as the first picture ($(grep '^first picture' "$work/game.log")) shows none: \
$(cat "$work/check.log")"
  echo "ok: the reported first picture is seen ($(grep '^first picture' "$work/game.log"))"
  kill -TERM "$gpid"
  expect_clean_end
fi

if [ "$mode" != headless ]; then
  caption="Zantri! Vexen's Morvane MOD"
  # The first window can take long on a loaded machine (the data is read and
  # the display set up first).
  window_shown() {
    kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
    xwininfo -name "$caption" >"$work/info" 2>/dev/null
  }
  # The first title picture shows from the window's first frames and is held
  # for two seconds: there the game runs only in short spells between looks
  # for its window, so that a look slowed by a busy machine cannot let the
  # picture pass before the first screenshot.
  wait_window=(wait_until "$LIMIT")
  [ "$mode" = xvfb ] && wait_window=(in_spells "$LIMIT")
  "${wait_window[@]}" window_shown || fail "no window titled $caption after $LIMIT seconds; the game's output: \
$(cat "$work/game.log")
the server $DISPLAY's windows: $(xwininfo -root -children 2>&1 | grep -E '^ +0x|child')
the game's display: $(tr '\0' '\n' <"/proc/$gpid/environ" 2>/dev/null | grep '^DISPLAY=')
the sockets of the game ($gpid) and its server ($xpid): $(ss -xpn 2>/dev/null | grep -E "pid=($gpid|$xpid),")
the server's output: $(cat "$work/xvfb.log")$(game_stacks)"
  if [ "$mode" = xvfb ]; then
    # The game, stopped since its window was found, waits while the pointer
    # is put over its window: on a busy machine these few commands can take
    # longer than the first title picture is held, which would pass unseen.
    # From the first screenshot on, the game runs only between the checker's
    # looks.
    wid=$(xdotool search --name "$caption" | head -1)
    # The pointer over the window; the game draws its own there.
    xdotool mousemove --window "$wid" 420 520
    check_shots window title0 --pointer 420,520
    # The second and third pictures are skipped by a click while they are
    # held (on a busy machine a hold can pass between two screenshots).
    while check_shots window title1,title2,menu --pointer 420,520 && [ "$seen" != menu ]; do
      xdotool click 1
      last="$seen"
      while check_shots window title1,title2,menu --pointer 420,520 && [ "$seen" = "$last" ]; do sleep 0.1; done
      [ "$seen" = menu ] && break
    done
    # Ctrl+Q asks; the box's Yes (left of its two buttons) ends the game.
    xdotool key --window "$wid" ctrl+q
    # The box gets its name while it still stands unmapped at (0, 0), and is
    # moved to the screen's centre and shown only afterwards: a box found by
    # its name alone may be read at the wrong place, and a click made before
    # it is shown falls on the game's window. So the box is read only once it
    # is shown (it is moved before that), and the click is made again while
    # the box still stands (a press the box did not see leaves it open; one
    # it saw ends the game, and the box with it).
    quit_box_shown() {
      xwininfo -name "Quit Game" >"$work/box" 2>/dev/null && grep -q 'Map State: IsViewable' "$work/box"
    }
    end=$((SECONDS + LIMIT))
    until game_gone; do
      [ "$SECONDS" -lt "$end" ] || fail "the quit box did not end the game: $(cat "$work/game.log")"
      if quit_box_shown; then
        bx=$(sed -n 's/.*Absolute upper-left X: *//p' "$work/box")
        by=$(sed -n 's/.*Absolute upper-left Y: *//p' "$work/box")
        bh=$(sed -n 's/.*Height: *//p' "$work/box")
        xdotool mousemove $((bx + 63)) $((by + bh - 39))
        sleep 0.2
        xdotool mousedown 1
        sleep 0.1
        xdotool mouseup 1
        # Time for the box to see the click and close.
        wait_until 5 game_gone && break
      else
        sleep 0.1
      fi
    done
    expect_clean_end
  fi
  if [ "$mode" = xvfb-menu ]; then
    wid=$(xdotool search --name "$caption" | head -1)
    # A press held a moment, as a hand clicks.
    click() {
      xdotool mousemove --window "$wid" "$1" "$2"
      sleep 0.2
      xdotool mousedown "$3"
      sleep 0.1
      xdotool mouseup "$3"
    }
    # A quick tap: pressed and released at once, between two of the game's
    # frames. It counts as a click all the same.
    tap() {
      xdotool mousemove --window "$wid" "$1" "$2"
      sleep 0.2
      xdotool click "$3"
    }
    # Menu 1 (menu 2 covers more: its picture differs below menu 1's).
    # Waits (LIMIT seconds at most) until the screen is $1 of menu,menu2.
    await_menu() {
      local end=$((SECONDS + LIMIT))
      until check_shots window menu,menu2 && [ "$seen" = "$1" ]; do
        [ "$SECONDS" -lt "$end" ] || fail "the window shows $seen, not $1"
        sleep 0.1
      done
    }
    # Menu 1 shows before its intro ends, and takes no click until then:
    # then it glides the pointer onto its first row, (400, 284). A menu
    # reached by a cross-fade also takes clicks only once the fade has ended,
    # and then glides the pointer onto its first row, which is (400, 284) in
    # menus 1 and 2 alike: the glide, not a pause of some length, tells that
    # the menu on the screen takes clicks, however slowly the game runs. A
    # glide's last step puts the pointer exactly on its target, and the frame
    # after it sets the pointer there once more: a move of ours made just
    # then would be undone. So a click is made where the glide put the
    # pointer, or where a late return to it still clicks the same row.
    wx=$(sed -n 's/.*Absolute upper-left X: *//p' "$work/info")
    wy=$(sed -n 's/.*Absolute upper-left Y: *//p' "$work/info")
    await_pointer() {
      local end=$((SECONDS + LIMIT)) px=0 py=0
      while :; do
        read -r px py < <(xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\(-\?[0-9]*\) y:\(-\?[0-9]*\) .*/\1 \2/p')
        px=$((${px:-0} - wx - $1)) py=$((${py:-0} - wy - $2))
        [ "$px" = 0 ] && [ "$py" = 0 ] && return 0
        [ "$SECONDS" -lt "$end" ] || fail "the pointer did not glide to ($1, $2): it is $px, $py off"
        kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
        sleep 0.1
      done
    }
    # A key held a moment, as a hand presses it.
    press() {
      xdotool keydown "$1"
      sleep 0.1
      xdotool keyup "$1"
    }
    check_shots window menu
    await_pointer 400 284
    # (400, 260) and (400, 284) are both on the first row.
    click 400 260 1
    await_menu menu2
    await_pointer 400 284
    check_shots window menu2
    click 400 260 3
    await_menu menu
    await_pointer 400 284
    # The same with quick taps.
    tap 400 260 1
    await_menu menu2
    await_pointer 400 284
    tap 400 260 3
    await_menu menu
    await_pointer 400 284
    # Down glides the pointer a row further each time, onto the rows' lower
    # edges (y 334, 384, 434 and the quit row's 484); pressed as a hand
    # presses, and as a quick tap.
    for y in 334 384 434 484; do
      if [ "$y" = 384 ] || [ "$y" = 484 ]; then
        xdotool key --delay 0 Down
      else
        press Down
      fi
      await_pointer 400 "$y"
    done
    # The quit row, clicked where the pointer stands: the game ends after
    # the row's blink.
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    expect_clean_end
  fi
  if [ "$mode" = xvfb-destroyed ]; then
    check_shots window menu
    # XDestroyWindow, as a program that kills windows does.
    xdotool search --name "$caption" windowclose 2>/dev/null || fail "the window could not be destroyed"
    expect_end_in_order "X Error|pure virtual"
  fi
  if [ "$mode" = xvfb-server-gone ]; then
    check_shots window menu
    # The X server ends, as when the desktop session does.
    kill "$xpid"
    wait "$xpid" 2>/dev/null
    xpid=""
    expect_end_in_order "runtime error|AddressSanitizer|pure virtual"
  fi
  if [ "$mode" = xvfb-bare ]; then
    wid=$(xdotool search --name "$caption" | head -1)
    window_is_800x600() {
      xwininfo -id "$wid" >"$work/info" 2>/dev/null && grep -q 'Width: 800' "$work/info" &&
        grep -q 'Height: 600' "$work/info"
    }
    for keys in "" ctrl+2 ctrl+1; do
      # Without a window manager the keyboard follows the pointer; a moving
      # pointer also keeps the menu from its demonstration duel. It rests on
      # the menu's first row, which the checker expects lit.
      xdotool mousemove --window "$wid" 398 284 mousemove --window "$wid" 400 284
      if [ -n "$keys" ]; then
        xdotool keydown "${keys%+*}" key "${keys#*+}" keyup "${keys%+*}"
        if [ "$keys" = ctrl+2 ]; then
          # The window stays, and a box says why; it is closed here by
          # ending its process (a stop request would end the game with it).
          wait_until "$LIMIT" eval '! no_box' || fail "no box says why the window stays: $(cat "$work/game.log")"
          for b in $(box_children); do kill -KILL "$b" 2>/dev/null; done
          wait_until "$LIMIT" no_box || fail "the box did not close"
        else
          sleep 1
          no_box || fail "a box after $keys"
        fi
        xdotool mousemove --window "$wid" 398 284 mousemove --window "$wid" 400 284
      fi
      wait_until "$LIMIT" window_is_800x600 || fail "the window is not 800 x 600 ($keys): $(cat "$work/info")"
      check_shots window menu
    done
    kill -TERM "$gpid"
    expect_clean_end
  fi
  if [ "$mode" = xvfb-term-box ]; then
    box_open() { [ -n "$(box_children)" ] && xwininfo -root -children 2>/dev/null | grep -q "$caption"; }
    wait_until "$LIMIT" box_open || fail "no box at start-up: $(cat "$work/game.log")"
    boxes="$(box_children)"
    kill -TERM "$gpid"
    expect_box_gone() {
      local b
      for b in $boxes; do ! kill -0 "$b" 2>/dev/null || fail "the box ($b) outlived the game"; done
    }
    wait_until "$LIMIT" game_gone
    expect_box_gone
    expect_end_in_order "X Error|pure virtual|no box"
  fi
  check_shots fullscreen menu
else
  sleep 1
  kill -0 "$gpid" 2>/dev/null || fail "the game ended early: $(cat "$work/game.log")"
  # A second copy hands over to the running one and ends at once.
  timeout "$LIMIT" "$game" -win >"$work/second.log" 2>&1 || fail "the second copy did not end cleanly"
  kill -0 "$gpid" 2>/dev/null || fail "the running copy ended when a second one started"
fi

kill -TERM "$gpid"
expect_clean_end
