#!/usr/bin/env bash
# Stands in for the screenshot checker (tools/screen_check) beside the
# stand-in game (game.sh), with its arguments and its answers:
#   screen_check.sh window|fullscreen SHOT.xwd SCREEN[,SCREEN...] [--pointer X,Y] [OUT.png]
# The screen shown is the word the stand-in game keeps in
# $XDG_RUNTIME_DIR/stand-in-screen ("seen": any but black); "fullscreen"
# also needs the game's window to cover the whole screen. The dump must
# have been made. Status 0 and the screen found on standard output when it
# matches, 1 when it does not, 2 without a dump.
set -u
kind="$1" shot="$2" screens="$3"
[ -s "$shot" ] || { echo "not a window dump: $shot" >&2; exit 2; }
shown="$(cat "${XDG_RUNTIME_DIR:-/nonexistent}/stand-in-screen" 2>/dev/null)"
if [ "$kind" = fullscreen ]; then
  root="$(xwininfo -root | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd x)"
  window="$(xwininfo -name "Zantri! Vexen's Morvane MOD" 2>/dev/null | sed -n 's/^ *\(Width\|Height\): *//p' | paste -sd x)"
  [ -n "$window" ] && [ "$window" = "$root" ] || { echo "the window ($window) does not fill the screen ($root)" >&2; exit 1; }
fi
for screen in ${screens//,/ }; do
  if [ "$screen" = "$shown" ] || { [ "$screen" = seen ] && [ -n "$shown" ] && [ "$shown" != black ]; }; then
    echo "$screen"
    exit 0
  fi
done
echo "the screen shows ${shown:-nothing}, not $screens" >&2
exit 1
