# Sourced by the bench scripts that run the real game: starts a virtual X
# server without a window manager (24-bit, 1024 x 768) for the game, with a
# scratch HOME under $work (which the caller made), and records its process in
# $xpid for the caller's clean-up.
# It needs the X server and xdotool, which drives the game in it.
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 2; }; done
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "could not start Xvfb" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME"
