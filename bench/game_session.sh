# Sourced by the bench scripts that measure the real game's processor time
# ($root and $game set): a scratch folder cleaned up at exit with the game and
# the X server, the virtual X server of bench/xvfb_session.sh, SDL's dummy
# sound driver unless SDL_AUDIODRIVER says otherwise, the clock and the game's
# processor time, the machine's line, a first start that makes the system
# file and the settings (the runs measured start with them in place, as every
# start but the first does), and `measure`, a run's share of a core.
work="$(mktemp -d)"
trap 'for p in ${gpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$root/bench/xvfb_session.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ticks=$(getconf CLK_TCK)
now_ms() { date +%s%3N; }

# The game's utime + stime in clock ticks (every thread of it).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# measure LABEL SETTLE X,Y COMMAND...: starts the game (COMMAND, with
# environment assignments first), lets it settle SETTLE seconds with the
# pointer resting at (X, Y) of its window, then prints the share of one core
# it takes over $seconds seconds (the pointer moved by a pixel every four: the
# main menu's demonstration duel waits for 15 idle seconds), its resident
# memory once settled and, with $probe naming zantri_paint_probe, what it
# painted into its window meanwhile.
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
  local rss
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$gpid/status" 2>/dev/null)
  local t0 c0 t1 c1
  t0=$(now_ms)
  c0=$(cpu_ticks "$gpid")
  local paints=""
  if [ -n "${probe:-}" ] && [ -n "$wid" ]; then
    "$probe" "$wid" "$seconds" >"$work/paints" 2>&1 &
    paints=$!
  fi
  local end=$((SECONDS + seconds)) step=0
  while [ "$SECONDS" -lt "$end" ]; do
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
  echo "$label: ${share}% of a core over $(((t1 - t0) / 1000)) s, resident ${rss} kB after ${settle} s$painted ($*)"
}

echo "machine: $(nproc) cores, $(awk '{print "load " $1 " " $2 " " $3}' /proc/loadavg), $(uname -r)"
echo "game: $game"

ZANTRI_START_SCENE=2 timeout 60 "$game" -win >/dev/null 2>&1 &
gpid=$!
sleep 5
kill -TERM "$gpid" 2>/dev/null
wait "$gpid" 2>/dev/null
gpid=""
