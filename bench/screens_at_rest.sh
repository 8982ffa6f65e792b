#!/usr/bin/env bash
# What the real game costs while its screen is still, and what it shows while
# it moves, under a virtual X server (no window manager, 24-bit desktop, the
# window of "-win", SDL's dummy sound driver unless SDL_AUDIODRIVER says
# otherwise). For each screen it prints the share of one core the game takes
# over SECONDS seconds once the screen has settled, read from /proc, how
# many times a second the game's window was painted, how much of it, and how
# many different pictures it showed a second (counted by zantri_paint_probe,
# built beside the game, from the X server's own record of what was drawn
# into the window and the picture it then holds):
#   - title: its three pictures, each fading in, held and fading out, from
#     the first second on (the main menu follows after twelve);
#   - main menu: menu 1, the pointer resting away from its rows (moved by a
#     pixel every few seconds, which keeps the demonstration duel away);
#   - duel at rest: a duel against the CPU ("-duel") waiting for the player's
#     move in the main phase, the pointer resting on the empty board;
#   - duel playing: two CPU sides ("-autoduel"), a screen that moves.
#
#   bench/screens_at_rest.sh [GAME] [SECONDS]
#
# GAME defaults to build/release/zantri, SECONDS to 10 (the title is over
# after 11). A fresh scratch HOME is used, so the saved settings of the person
# running it are not touched.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/release/zantri}")"
seconds="${2:-10}"
[ -x "$game" ] || { echo "no game at $game (build the release preset first)" >&2; exit 2; }
probe="$(dirname "$game")/zantri_paint_probe"
[ -x "$probe" ] || probe=""
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }; done

work="$(mktemp -d)"
trap 'for p in ${gpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$root/bench/xvfb_session.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ticks=$(getconf CLK_TCK)
now_ms() { date +%s%3N; }
# The game's utime + stime in clock ticks (every thread of it).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

echo "machine: $(nproc) cores, $(awk '{print "load " $1 " " $2 " " $3}' /proc/loadavg), $(uname -r)"
echo "game: $game"
[ -n "$probe" ] || echo "(no zantri_paint_probe beside the game: the paints are not counted)"

# A first start makes the system file and the settings; the runs measured
# start with them in place, as every start but the first does.
ZANTRI_START_SCENE=2 timeout 60 "$game" -win >/dev/null 2>&1 &
gpid=$!
sleep 5
kill -TERM "$gpid" 2>/dev/null
wait "$gpid" 2>/dev/null
gpid=""

# $1: label; $2: seconds to settle; $3: where the pointer rests (x,y in the
# window); the rest: how the game is started.
measure() {
  local label="$1" settle="$2" at="$3"
  shift 3
  env "$@" >"$work/out" 2>&1 &
  gpid=$!
  local wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "Zantri" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  local x="${at%,*}" y="${at#*,}"
  [ -n "$wid" ] && xdotool mousemove --window "$wid" "$x" "$y" 2>/dev/null
  sleep "$settle"
  local t0 c0 t1 c1
  t0=$(now_ms)
  c0=$(cpu_ticks "$gpid")
  local paints=""
  if [ -n "$probe" ] && [ -n "$wid" ]; then
    "$probe" "$wid" "$seconds" >"$work/paints" 2>&1 &
    paints=$!
  fi
  local end=$((SECONDS + seconds)) step=0
  while [ "$SECONDS" -lt "$end" ]; do
    # A pixel's move every 4 s: the menu's demonstration duel waits for 15
    # idle seconds.
    step=$((step + 1))
    [ -n "$wid" ] && [ $((step % 4)) = 0 ] && xdotool mousemove --window "$wid" "$x" $((y + step / 4 % 2)) 2>/dev/null
    sleep 1
  done
  t1=$(now_ms)
  c1=$(cpu_ticks "$gpid")
  [ -n "$paints" ] && wait "$paints"
  kill -TERM "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
  if [ -z "$c0" ] || [ -z "$c1" ]; then
    echo "$label: the game ended early: $(tail -3 "$work/out")"
    return
  fi
  local share
  share=$(awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v hz="$ticks" 'BEGIN { printf "%.1f", 100 * c / hz / (t / 1000) }')
  local painted=""
  [ -n "$paints" ] && painted="; $(cat "$work/paints")"
  echo "$label: ${share}% of a core over $(((t1 - t0) / 1000)) s$painted ($*)"
}

measure "title" 1 700,560 "$game" -win
measure "main menu" 6 700,560 ZANTRI_START_SCENE=2 "$game" -win
measure "duel at rest" 25 560,460 "$game" -win -duel
measure "duel playing" 6 700,560 "$game" -win -autoduel
