#!/usr/bin/env bash
# Click-to-sound latency of the real game under a virtual X server: the time
# from a mouse click on the main menu to the first samples of the sound it
# plays, as the game hands them to its sound device (SDL's disk driver, which
# writes them to a scratch file as a sound card would play them).
#
#   bench/click_to_sound.sh [GAME] [CLICKS]
#
# GAME defaults to build/release/zantri; CLICKS (default 20) alternate a left
# click on the first row of the first menu (the decide sound; the second menu
# opens) and a right click (the cancel sound; back to the first menu).
#
# The click is pressed by zantri_click_probe, built beside the game, which
# prints the wall time of the press; the game, with ZANTRI_REPORT_SOUND_ONSET
# set, reports the wall time at which it handed over the block holding the
# first samples after silence and where in the block they begin. The latency
# counts to that first sample: the moment it would sound on a device that
# plays each block the moment it gets it (a sound card adds its own buffer).
#
# The game runs from a scratch copy of its data tree without the music, so
# that nothing but the clicked sounds breaks the silence; everything else is
# the game as shipped. A fresh scratch HOME is used.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/release/zantri}")"
clicks="${2:-20}"
[ -x "$game" ] || { echo "no game at $game (build the release preset first)" >&2; exit 2; }
probe="$(dirname "$game")/zantri_click_probe"
[ -x "$probe" ] || { echo "no $probe (it is built with the tests)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'for p in ${gpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

# The game and its data tree, the music folder left empty.
data="$(dirname "$game")/data"
voice="Audio/Pell/English"
[ -d "$data/$voice/Internal" ] || { echo "no voice folder under $data" >&2; exit 2; }
mkdir -p "$work/game/data/$voice/Stream"
cp "$game" "$work/game/zantri"
for entry in "$data"/*; do
  [ "$(basename "$entry")" = Audio ] || ln -s "$entry" "$work/game/data/"
done
for entry in "$data/$voice"/*; do
  [ "$(basename "$entry")" = Stream ] || ln -s "$entry" "$work/game/data/$voice/"
done

. "$root/bench/xvfb_session.sh"

echo "machine: $(nproc) cores, $(awk '{print "load " $1 " " $2 " " $3}' /proc/loadavg), $(uname -r)"
echo "game: $game"

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" ZANTRI_REPORT_SOUND_ONSET=1 ZANTRI_START_SCENE=2 \
  timeout 300 "$work/game/zantri" -win >"$work/game.log" 2>&1 &
gpid=$!
wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --name "Zantri" 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "the game's window did not appear: $(tail -3 "$work/game.log")" >&2; exit 1; }
sleep 4  # the menu's entrance

: >"$work/clicks"
for i in $(seq "$clicks"); do
  if [ $((i % 2)) = 1 ]; then
    xdotool mousemove --window "$wid" 400 284
    sleep 0.3
    "$probe" 1 >>"$work/clicks"
  else
    "$probe" 3 >>"$work/clicks"
  fi
  sleep 1.2  # the sound ends and the menu settles
done
kill -TERM "$gpid" 2>/dev/null
wait "$gpid" 2>/dev/null
gpid=""

# Each click with the first onset after it.
awk '
  /^click at / { clicks[++nc] = $3 }
  /^sound onset at / {
    ms = $4; frame = $7; rate = $(NF - 1)
    onsets[++no] = ms + 1000 * frame / rate; block[no] = 1000 * $10 / rate
  }
  END {
    j = 1; n = 0
    for (i = 1; i <= nc; ++i) {
      while (j <= no && onsets[j] < clicks[i]) ++j
      if (j > no || (i < nc && onsets[j] > clicks[i + 1])) { missed++; continue }
      lat[++n] = onsets[j] - clicks[i]; blockMs = block[j]; ++j
    }
    if (n == 0) { print "no click was followed by its sound"; exit 1 }
    for (a = 1; a <= n; ++a) for (b = a + 1; b <= n; ++b) if (lat[b] < lat[a]) { t = lat[a]; lat[a] = lat[b]; lat[b] = t }
    line = ""
    for (a = 1; a <= n; ++a) line = line sprintf(" %.0f", lat[a])
    printf "click to sound: median %.1f ms, best %.1f ms, worst %.1f ms over %d clicks (%d without a sound); device block %.1f ms\n",
           lat[int((n + 1) / 2)], lat[1], lat[n], n, missed + 0, blockMs
    print "  each, sorted (ms):" line
  }' <(sort -t' ' -k3 -n "$work/clicks"; grep '^sound onset at ' "$work/game.log") |
  sed "\$a\\  (SDL_AUDIODRIVER=disk ZANTRI_REPORT_SOUND_ONSET=1 ZANTRI_START_SCENE=2 $game -win, music left out)"
