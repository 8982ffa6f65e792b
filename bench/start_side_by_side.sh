#!/usr/bin/env bash
# Starts two builds of the game in turn, one start of each after the other,
# under one virtual X server without a window manager (the window of "-win",
# SDL's dummy sound driver unless SDL_AUDIODRIVER says otherwise), each with
# a scratch home of its own, and prints for each the time from starting it to
# the first title picture a player sees, as the game reports that moment
# itself (ZANTRI_REPORT_FIRST_PICTURE: game/picture_seen.h), with the files it
# had opened by then where it counts them:
#   - warm: its files in the page cache, as at every start but the first
#     after the machine started;
#   - cold: the page cache dropped before each start (`sync; echo 3 >
#     /proc/sys/vm/drop_caches`, which needs root; without it the script says
#     so and measures warm starts only);
# best and median of RUNS starts of each, and the ratio of the medians (the
# second build's over the first's). A first start of each, not measured,
# writes its settings and save data.
#
#   bench/start_side_by_side.sh GAME_A GAME_B [RUNS]
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
games=("${1:-}" "${2:-}")
runs="${3:-7}"
for game in "${games[@]}"; do
  [ -x "$game" ] || { echo "usage: $0 GAME_A GAME_B [RUNS] (no game at \"$game\")" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'for p in ${gpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
. "$root/bench/xvfb_session.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
now_ms() { date +%s%3N; }

can_drop=0
if sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches; then can_drop=1; fi

# start GAME HOME: one start to the first picture; prints "MS FILES" (FILES
# "-" where the game does not count them), or nothing when no picture came.
start() {
  local game="$1" home="$2" begun shown files
  begun=$(now_ms)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" ZANTRI_REPORT_FIRST_PICTURE=1 \
    "$game" -win >"$work/out" 2>&1 &
  gpid=$!
  shown=""
  for _ in $(seq 1200); do
    shown=$(sed -n 's/^first picture at \([0-9]*\) ms.*/\1/p' "$work/out")
    [ -n "$shown" ] && break
    kill -0 "$gpid" 2>/dev/null || break
    sleep 0.025
  done
  kill -TERM "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  gpid=""
  [ -n "$shown" ] || return
  files=$(sed -n 's/^first picture at .*, files opened \([0-9]*\).*/\1/p' "$work/out")
  echo "$((shown - begun)) ${files:--}"
}

for i in 0 1; do
  mkdir -p "$work/home$i/config" "$work/home$i/data"
  start "${games[$i]}" "$work/home$i" >/dev/null
done

declare -A times files
kinds=(warm)
[ "$can_drop" = 1 ] && kinds+=(cold)
for _ in $(seq "$runs"); do
  for kind in "${kinds[@]}"; do
    for i in 0 1; do
      if [ "$kind" = cold ]; then
        sync
        echo 3 >/proc/sys/vm/drop_caches
      fi
      read -r ms opened < <(start "${games[$i]}" "$work/home$i")
      [ -n "${ms:-}" ] || continue
      times[$kind$i]+="$ms "
      files[$kind$i]="$opened"
    done
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
best() { tr ' ' '\n' | grep -v '^$' | sort -n | head -1; }
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$can_drop" = 1 ] || echo "cold starts not measured: the page cache cannot be dropped (root only)"
for kind in "${kinds[@]}"; do
  medians=()
  for i in 0 1; do
    m=$(echo "${times[$kind$i]:-}" | median)
    medians+=("${m:-0}")
    echo "$kind start to the first title picture: median ${m:-?} ms, best $(echo "${times[$kind$i]:-}" | best) ms" \
      "of $(echo "${times[$kind$i]:-}" | wc -w) starts, ${files[$kind$i]:--} files opened by then (${games[$i]})"
  done
  awk -v a="${medians[0]}" -v b="${medians[1]}" -v k="$kind" \
    'BEGIN { if (a > 0) printf "%s: the second over the first, median to median: %.2f\n", k, b / a }'
done
