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
# The game runs from a scratch folder: a copy of the program beside its data
# tree, whose folders are links to the build's, but for the music, which is
# played silent (real files of the folder's own, in the music's names, each
# two seconds of silence), so that nothing but the clicked sounds breaks the
# silence; everything else is the game as shipped. A fresh scratch HOME is
# used. Nothing is written through a link: each file written is first checked
# to lie in the scratch folder itself.
#
# The run fails, measuring nothing, when the game shows a box (a message in
# place of the menu), when a click brought no sound, and when a sound broke
# the silence before the first click (bench/click_latency.awk).
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(realpath "${1:-$root/build/release/zantri}")"
clicks="${2:-20}"
[ -x "$game" ] || { echo "no game at $game (build the release preset first)" >&2; exit 2; }
probe="$(dirname "$game")/zantri_click_probe"
[ -x "$probe" ] || { echo "no $probe (it is built with the tests)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'for p in ${gpid:-} ${xpid:-}; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

. "$root/bench/scratch_files.sh"

# silent_wav FILE: two seconds of silence, 16-bit stereo at 22050 Hz.
le16() { printf "$(printf '\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
silent_wav() {
  local bytes=$((22050 * 4 * 2))
  own_file "$1" || { echo "refused to write $1: it is not in $work" >&2; exit 2; }
  { printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16; le16 1; le16 2; le32 22050; le32 88200
    le16 4; le16 16; printf 'data'; le32 "$bytes"; head -c "$bytes" /dev/zero; } >"$1"
}

# The game and its data tree, the music played silent.
data="$(dirname "$game")/data"
voice="Audio/Pell/English"
[ -d "$data/$voice/Internal" ] || { echo "no voice folder under $data" >&2; exit 2; }
music="$work/game/data/$voice/Stream"
mkdir -p "$music"
own_file "$work/game/zantri" || exit 2
cp "$game" "$work/game/zantri"
for entry in "$data"/*; do
  [ "$(basename "$entry")" = Audio ] || ln -s "$entry" "$work/game/data/"
done
for entry in "$data/$voice"/*; do
  [ "$(basename "$entry")" = Stream ] || ln -s "$entry" "$work/game/data/$voice/"
done
for file in "$data/$voice/Stream"/*; do
  silent_wav "$music/$(basename "$file")"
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

# A box the game shows (a message in place of the menu) is a process of its
# own: a child of the game, which is the child of `timeout`.
children() { cat /proc/"$1"/task/*/children 2>/dev/null; }
no_box() {
  local pid boxes=""
  for pid in $(children "$gpid"); do boxes="$boxes$(children "$pid")"; done
  [ -z "$(tr -d '[:space:]' <<<"$boxes")" ] && return 0
  echo "the game shows a box: nothing measured ($(grep -v '^sound onset' "$work/game.log" | tail -3))" >&2
  return 1
}
no_box || exit 1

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
no_box || exit 1
kill -TERM "$gpid" 2>/dev/null
wait "$gpid" 2>/dev/null
gpid=""

# Each click with the first onset after it; a click without a sound fails.
grep '^sound onset at ' "$work/game.log" >"$work/onsets"
if ! awk -f "$root/bench/click_latency.awk" <(sort -t' ' -k3 -n "$work/clicks") "$work/onsets" >"$work/result"; then
  echo "nothing measured: $(cat "$work/result")" >&2
  exit 1
fi
cat "$work/result"
echo "  (SDL_AUDIODRIVER=disk ZANTRI_REPORT_SOUND_ONSET=1 ZANTRI_START_SCENE=2 $game -win, the music silent)"
