#!/usr/bin/env bash
# Runs the real game under a virtual X server (no window manager, 24-bit
# desktop, the window of "-win", SDL's dummy sound driver unless
# SDL_AUDIODRIVER says otherwise) and prints, each with the command that
# made it:
#   - start to the first title picture: the time from starting the program
#     to the first frame that shows the player a picture (the title's first
#     picture fading in, once a brightness a person notices covers a real
#     part of it: game/picture_seen.h; the frames before it look black), as
#     the game reports that moment itself when ZANTRI_REPORT_FIRST_PICTURE
#     is set, best and median of RUNS starts, with the machine's load;
#   - the share of one core the game takes on the title, the main menu and a
#     duel (two CPU sides), at 30 frames per second, over SECONDS seconds
#     each once the screen has settled;
#   - its resident memory on the title.
#
#   bench/game_under_xvfb.sh [GAME] [RUNS] [SECONDS]
# GAME defaults to build/release/zantri. A fresh scratch HOME is used, so the
# saved settings of the person running it are not touched.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/zantri}"
runs="${2:-7}"
seconds="${3:-10}"
[ -x "$game" ] || { echo "no game at $game (build the release preset first)" >&2; exit 2; }

. "$root/bench/game_session.sh"

# --- start to the first title picture ------------------------------------------
times=()
cpus=()
for _ in $(seq "$runs"); do
  start=$(now_ms)
  ZANTRI_REPORT_FIRST_PICTURE=1 "$game" -win >"$work/out" 2>&1 &
  gpid=$!
  shown=""
  for _ in $(seq 600); do
    shown=$(sed -n 's/^first picture at \([0-9]*\) ms.*/\1/p' "$work/out")
    [ -n "$shown" ] && break
    sleep 0.05
  done
  kill -TERM "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
  [ -n "$shown" ] && times+=($((shown - start)))
  used=$(sed -n 's/^first picture at .*, processor \([0-9]*\) ms.*/\1/p' "$work/out")
  [ -n "$used" ] && cpus+=("$used")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
best=$(echo "$sorted" | head -1)
median=$(echo "$sorted" | sed -n "$(( (${#times[@]} + 1) / 2 ))p")
cpu_sorted=$(printf '%s\n' "${cpus[@]}" | sort -n)
cpu_median=$(echo "$cpu_sorted" | sed -n "$(( (${#cpus[@]} + 1) / 2 ))p")
echo "start to first title picture: best ${best} ms, median ${median} ms of ${#times[@]} starts;" \
     "processor time used by then: median ${cpu_median} ms; load $(cut -d' ' -f1-3 /proc/loadavg)" \
     "(ZANTRI_REPORT_FIRST_PICTURE=1 $game -win)"

# --- processor and memory -------------------------------------------------------
# Each settles 4 s; the duel is two CPU sides playing.
measure "title" 4 700,560 "$game" -win
measure "main menu" 4 700,560 ZANTRI_START_SCENE=2 "$game" -win
measure "duel" 4 700,560 "$game" -win -autoduel
