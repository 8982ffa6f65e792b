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
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }; done

work="$(mktemp -d)"
trap 'for p in ${gpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$root/bench/xvfb_session.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ticks=$(getconf CLK_TCK)
now_ms() { date +%s%3N; }

# The game's utime + stime in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

echo "machine: $(nproc) cores, $(awk '{print "load " $1 " " $2 " " $3}' /proc/loadavg), $(uname -r)"
echo "game: $game"

# A first start makes the system file and the settings; the runs measured
# start with them in place, as every start but the first does.
ZANTRI_START_SCENE=2 timeout 60 "$game" -win >/dev/null 2>&1 &
gpid=$!
sleep 5
kill -TERM "$gpid" 2>/dev/null
wait "$gpid" 2>/dev/null
gpid=""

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
# $1: label; the rest: how the game is started. Settles 4 s, then measures.
measure() {
  local label="$1"
  shift
  env "$@" >"$work/out" 2>&1 &
  gpid=$!
  sleep 4
  local wid
  wid=$(xdotool search --name "Zantri" 2>/dev/null | head -1)
  local rss
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$gpid/status" 2>/dev/null)
  local t0 c0 t1 c1
  t0=$(now_ms)
  c0=$(cpu_ticks "$gpid")
  # The pointer moves now and then over the window (the menu plays its
  # demonstration duel after 15 idle seconds).
  local end=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    [ -n "$wid" ] && xdotool mousemove --window "$wid" 700 $((560 + SECONDS % 2)) 2>/dev/null
    sleep 1
  done
  t1=$(now_ms)
  c1=$(cpu_ticks "$gpid")
  kill -TERM "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
  if [ -z "$c0" ] || [ -z "$c1" ]; then
    echo "$label: the game ended early: $(tail -3 "$work/out")"
    return
  fi
  local share
  share=$(awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v hz="$ticks" 'BEGIN { printf "%.1f", 100 * c / hz / (t / 1000) }')
  echo "$label: ${share}% of a core over $(( (t1 - t0) / 1000 )) s, resident ${rss} kB after 4 s ($*)"
}

# The title holds its pictures until a click; the menu is still until the
# pointer rests; the duel is two CPU sides playing.
measure "title" "$game" -win
measure "main menu" ZANTRI_START_SCENE=2 "$game" -win
measure "duel" "$game" -win -autoduel
