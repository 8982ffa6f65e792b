#!/usr/bin/env bash
# Typing on every keyboard layout gives what the desktop types: keys are
# typed through a virtual X server (xdotool, by the symbols the layout has
# on its keys) into the keyboard text entry of a window (zantri_key_text_probe),
# on the layouts us, us international, de, fr, es and pt, each without and
# with a Compose key (the Menu key), in the desktop's locale C.UTF-8 (its
# compose rules are the common ones), and on pt also in pt_BR.UTF-8 (whose
# rules differ) and with a compose file of the player's own.
#
# On the layouts whose dead keys the game composes itself (de, fr, es) a
# dead key and a letter without an accented form type both ("^b"), and a
# dead key twice types the accent twice; on the others a sequence the
# desktop's rules do not know types nothing, as in other programs there.
# Each row types its sequences with Return between them; the probe prints
# each text, and "|" for Return.
#   layouts_test.sh PROBE        (exit 77: skipped, no Xvfb, xdotool or setxkbmap)
set -u
probe="$1"
for tool in Xvfb xdotool setxkbmap; do command -v "$tool" >/dev/null || exit 77; done
work="$(mktemp -d)"
wait_s="${ZANTRI_SMOKE_WAIT:-60}"
# The probe is ended before its X server, and given time to end in order.
clean_up() {
  local i
  if [ -n "${ppid_:-}" ]; then
    kill "$ppid_" 2>/dev/null
    for i in $(seq 50); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
  fi
  [ -z "${xpid:-}" ] || kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap clean_up EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY XCOMPOSEFILE XMODIFIERS SDL_IM_MODULE LANG LC_CTYPE
export SDL_AUDIODRIVER=dummy HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq $((wait_s * 10))); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "could not start Xvfb"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# A compose file of the player's own: the locale's rules and one more.
printf '%s\n' 'include "%L"' '<Multi_key> <z> <z> : "¤" currency' >"$work/own.XCompose"

# layout | variant | Compose key | locale | own compose file | keys | what the entry types ("|" for Return)
rows=(
  "us|||C.UTF-8||asciicircum e Return apostrophe e Return quotedbl u Return|^e|'e|\"u|"
  "us||compose:menu|C.UTF-8||Multi_key apostrophe e Return Multi_key asciicircum a Return Multi_key o c Return Multi_key quotedbl u Return Multi_key c comma Return|é|â|©|ü|ç|"
  "us||compose:menu|C.UTF-8|own|Multi_key z z Return Multi_key o c Return|¤|©|"
  "us|intl||C.UTF-8||dead_circumflex e Return dead_acute a Return dead_diaeresis u Return dead_grave o Return dead_tilde n Return dead_acute space Return dead_circumflex b Return|ê|á|ü|ò|ñ|'||"
  "us|intl|compose:menu|C.UTF-8||Multi_key apostrophe e Return dead_circumflex e Return|é|ê|"
  "de|||C.UTF-8||dead_circumflex e Return dead_circumflex b Return dead_circumflex dead_circumflex Return dead_acute e Return dead_grave a Return ssharp Return adiaeresis Return|ê|^b|^^|é|à|ß|ä|"
  "de||compose:menu|C.UTF-8||Multi_key o c Return Multi_key apostrophe e Return dead_acute e Return|©|é|é|"
  "fr|||C.UTF-8||dead_circumflex e Return dead_circumflex b Return dead_diaeresis i Return dead_circumflex dead_grave a Return eacute Return egrave Return ccedilla Return|ê|^b|ï|à|é|è|ç|"
  "fr||compose:menu|C.UTF-8||Multi_key o c Return dead_circumflex o Return|©|ô|"
  "es|||C.UTF-8||dead_acute a Return dead_diaeresis u Return dead_tilde n Return dead_grave e Return dead_acute n Return ntilde Return|á|ü|ñ|è|´n|ñ|"
  "es||compose:menu|C.UTF-8||Multi_key o c Return dead_acute e Return|©|é|"
  "pt|||C.UTF-8||dead_tilde a Return dead_circumflex o Return dead_acute e Return dead_grave a Return ccedilla Return dead_tilde b Return|ã|ô|é|à|ç||"
  "pt||compose:menu|C.UTF-8||Multi_key apostrophe e Return dead_tilde o Return|é|õ|"
  "pt|||pt_BR.UTF-8||dead_acute c Return dead_acute e Return|ç|é|"
)

failures=0
for row in "${rows[@]}"; do
  IFS='|' read -r layout variant option locale own keys expected <<<"$row"
  expected="${row#*|*|*|*|*|*|}"
  name="$layout${variant:+ $variant}${option:+ $option}${own:+ own compose file} $locale"
  setxkbmap -layout "$layout" -variant "$variant" -option "" ${option:+-option "$option"} ||
    fail "$name: setxkbmap refused the layout"
  compose_file=()
  [ -z "$own" ] || compose_file=(XCOMPOSEFILE="$work/own.XCompose")
  : >"$work/typed"
  env LC_ALL="$locale" "${compose_file[@]}" "$probe" 120 >"$work/typed" 2>"$work/probe.log" &
  ppid_=$!
  for _ in $(seq $((wait_s * 10))); do grep -q ready "$work/typed" && break; sleep 0.1; done
  grep -q ready "$work/typed" || fail "$name: the probe did not open its window: $(cat "$work/probe.log")"
  wid=""
  for _ in $(seq $((wait_s * 10))); do
    wid=$(xdotool search --name "zantri key text probe" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || fail "$name: no probe window"
  # Without a window manager the keyboard follows the pointer.
  xdotool mousemove --window "$wid" 100 100
  sleep 0.3
  # shellcheck disable=SC2086
  xdotool key --delay 200 $keys
  returns=$(grep -o ' Return' <<<" $keys" | wc -l)
  typed=""
  for _ in $(seq $((wait_s * 10))); do
    typed=$(grep -v '^ready$' "$work/typed" | tr -d '\n')
    [ "$(grep -c '^|$' "$work/typed")" -ge "$returns" ] && break
    sleep 0.1
  done
  kill "$ppid_" 2>/dev/null
  wait "$ppid_" 2>/dev/null
  ppid_=""
  if [ "$typed" = "$expected" ]; then
    echo "ok: $name: $keys -> $typed"
  else
    echo "FAIL: $name: $keys -> \"$typed\", expected \"$expected\"" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] || exit 1
echo "ok: ${#rows[@]} rows"
