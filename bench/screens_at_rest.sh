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

. "$root/bench/game_session.sh"
[ -n "$probe" ] || echo "(no zantri_paint_probe beside the game: the paints are not counted)"

measure "title" 1 700,560 "$game" -win
measure "main menu" 6 700,560 ZANTRI_START_SCENE=2 "$game" -win
measure "duel at rest" 25 560,460 "$game" -win -duel
measure "duel playing" 6 700,560 "$game" -win -autoduel
