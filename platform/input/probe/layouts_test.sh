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
#
# The desktop's input method (ibus: most desktops start one) takes the keys
# of its sequences before the window sees them, and commits what it makes
# of them as text of its own, with no key before it. zantri_input_method
# stands in for it (it answers on a session bus of the check's own, as ibus
# does through its portal, and composes by the rules of C.UTF-8 and two of
# its own that commit a word at once: Compose j a, Compose j g). "im:runs"
# before the keys starts it before the window is made, "im:off" ends it and
# "im:on" starts it again while typing. Whatever it commits is typed: as the
# first text of all, after an Alt combination, a word of several letters.
# While it runs, it composes, and nothing else does (its own sequences type
# their words, and a sequence of the player's own compose file that is none
# of its own types nothing); while it is gone, the window composes by the
# desktop's rules (which know neither word). One that comes back, or starts only after the window was made, is
# none the window's host speaks to (SDL never reconnects to it): the window
# goes on composing. Desktops also name an input method for every program
# (XMODIFIERS=@im=ibus) whether or not one runs: where none runs, keys
# compose as without one.
# Faults the input method's rows catch (each was planted and failed its
# rows): text dropped until the first plain key-down (a commit as the first
# text, or after an Alt combination, typed nothing); a commit put on the
# key before it, or after a sequence the window composed as well; keys
# handed back to an input method whose X selection has an owner while SDL
# no longer reaches it ("´e", "oc" for good); every key composed here as
# well as by the input method (a sequence of the player's own compose file
# typed beside the input method's). Controls: the rows without an input
# method, and those where one is named but none runs.
# Desktops switch layouts as groups of one keymap ("de,us intl"): a switch
# in the middle of typing ("group:N", zantri_group_keys, which types the
# keys after it in that group) gives each group its own layout's result.
#
# Letters of layouts whose script the game's texts cannot hold (ru, gr) are
# kept where the text's code page holds them (the Japanese one holds Greek
# and Cyrillic letters without accents: ZANTRI_PROBE_CODE_PAGE=932), and
# given apart where it does not, for the player to be told: "[ф]".
#
# Each row types its sequences with Return between them; the probe prints
# each text, "<" for BackSpace where it came among the letters, and "|" for
# Return. Keys are typed a moment apart, as a hand types; "quick:K1,K2,..."
# types its keys all at once, as a quick hand types them into one frame (or
# a frame that comes late): none is lost, and each keeps its place, also
# beside what the input method commits (which its host hands over at the
# end of a pump, after the keys it left alone). Faults the quick rows catch:
# a frame's BackSpace after its letters; the input method's text after the
# keys typed behind its sequence ("x©"), or every text of a pump at the
# place of the first. Controls: the same keys typed at a hand's pace in the
# rows above. (A key that goes up and down again within 2 ms, as only a
# program types it, is taken by the host for a key held down and repeating:
# a quick row types no editing key twice.)
#   layouts_test.sh PROBE GROUP_KEYS INPUT_METHOD
#   (exit 77: skipped, no Xvfb, xdotool, xwininfo, setxkbmap or dbus-daemon)
# ZANTRI_LAYOUT_ROWS, an extended pattern, runs only the rows whose name
# (as printed: "us intl C.UTF-8") it matches; a pattern that matches none
# fails.
set -u
probe="$1"
group_keys="$2"
input_method="$3"
for tool in Xvfb xdotool xwininfo setxkbmap dbus-daemon; do command -v "$tool" >/dev/null || exit 77; done
work="$(mktemp -d)"
. "$(dirname "$0")/../../../cmake/check_waits.sh"
trap 'im_off; end_process "${bus_pid:-}"; clean_up_check' EXIT
unset SDL_VIDEODRIVER WAYLAND_DISPLAY XCOMPOSEFILE XMODIFIERS SDL_IM_MODULE LANG LC_CTYPE IBUS_ADDRESS
export SDL_AUDIODRIVER=dummy HOME="$work" XDG_RUNTIME_DIR="$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
start_xvfb || fail "could not start Xvfb: $(cat "$work/xvfb.log")"

# A session bus of the check's own, which starts no service (a desktop's own
# input method installed here is never started on it).
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --nofork --config-file="$work/bus.conf" --print-address=3 3>"$work/bus.address" 2>"$work/bus.log" &
bus_pid=$!
wait_on "$bus_pid" test -s "$work/bus.address" || fail "could not start a session bus: $(cat "$work/bus.log")"
DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus.address")"
export DBUS_SESSION_BUS_ADDRESS

# A compose file of the player's own: the locale's rules and one more.
printf '%s\n' 'include "%L"' '<Multi_key> <z> <z> : "¤" currency' >"$work/own.XCompose"

# layout | variant | Compose key | locale | environment | keys | what the entry types ("|" for Return)
rows=(
  "us|||C.UTF-8||asciicircum e Return apostrophe e Return quotedbl u Return|^e|'e|\"u|"
  "us|||C.UTF-8||quick:q,u,i,c,k,space,t,y,p,i,n,g Return|quick typing|"
  "us|||C.UTF-8||quick:a,b,BackSpace,c Return|ab<c|"
  "fr|||C.UTF-8||quick:dead_circumflex,e,t,e Return|ête|"
  "us||compose:menu|C.UTF-8||Multi_key apostrophe e Return Multi_key asciicircum a Return Multi_key o c Return Multi_key quotedbl u Return Multi_key c comma Return|é|â|©|ü|ç|"
  "us||compose:menu|C.UTF-8|XCOMPOSEFILE=$work/own.XCompose|Multi_key z z Return Multi_key o c Return|¤|©|"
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
  "us|intl||C.UTF-8|XMODIFIERS=@im=ibus|dead_acute e Return dead_circumflex b Return|é||"
  "us||compose:menu|C.UTF-8|XMODIFIERS=@im=fcitx|Multi_key o c Return|©|"
  "de||compose:menu|C.UTF-8|SDL_IM_MODULE=ibus|Multi_key o c Return dead_circumflex b Return|©|^b|"
  "us|intl|compose:menu|C.UTF-8||im:runs dead_acute e Return Multi_key o c Return Multi_key j g Return|é|©|Grüße|"
  "us|intl||C.UTF-8|XMODIFIERS=@im=ibus|im:runs dead_acute e Return x Return dead_acute e Return alt+x dead_acute e Return|é|x|é|é|"
  "us||compose:menu|C.UTF-8||im:runs alt+x Multi_key j g Return alt+x Multi_key o c Return|Grüße|©|"
  "us||compose:menu|C.UTF-8|XCOMPOSEFILE=$work/own.XCompose|im:runs x Multi_key z z Return Multi_key o c Return|x|©|"
  "us||compose:menu|C.UTF-8||im:runs x Return Multi_key j g Return|x|Grüße|"
  "us||compose:menu|C.UTF-8||im:runs quick:Multi_key,o,c,x Return|©x|"
  "us||compose:menu|C.UTF-8||im:runs quick:a,Multi_key,o,c,b,Multi_key,j,g,d Return|a©bGrüßed|"
  "us||compose:menu|C.UTF-8||im:runs quick:Multi_key,o,c,BackSpace,x Return|©<x|"
  "us||compose:menu|C.UTF-8|ZANTRI_PROBE_CODE_PAGE=932|im:runs x Return Multi_key j a Return|x|日本語|"
  "us||compose:menu|C.UTF-8||im:runs x Return Multi_key j a Return|x|[日][本][語]|"
  "us||compose:menu|C.UTF-8|XMODIFIERS=@im=ibus|im:runs Multi_key o c Return im:off Multi_key o c Return im:on Multi_key o c Return|©|©|©|"
  "us|intl||C.UTF-8|XMODIFIERS=@im=ibus|im:runs dead_acute e Return im:off dead_acute e Return im:on dead_acute e Return|é|é|é|"
  "us||compose:menu|C.UTF-8||im:runs Multi_key j g Return im:off Multi_key j g Return im:on Multi_key j g Return|Grüße|||"
  "us||compose:menu|C.UTF-8|XMODIFIERS=@im=ibus|Multi_key o c Return im:on Multi_key o c Return im:off Multi_key o c Return|©|©|©|"
  "ru|||C.UTF-8||Cyrillic_ef Cyrillic_yeru Cyrillic_ve Cyrillic_a 1 Return|[ф][ы][в][а]1|"
  "ru|||C.UTF-8|ZANTRI_PROBE_CODE_PAGE=932|Cyrillic_ef Cyrillic_yeru Cyrillic_ve Cyrillic_a 1 Return Cyrillic_IO Return|фыва1|Ё|"
  "gr|||C.UTF-8||Greek_alpha Greek_beta Greek_epsilon dead_acute Greek_alpha 1 Return|[α][β][ε][ά]1|"
  "gr|||C.UTF-8|ZANTRI_PROBE_CODE_PAGE=932|Greek_alpha Greek_beta Greek_epsilon dead_acute Greek_alpha 1 Return|αβε[ά]1|"
  "de,us|,intl||C.UTF-8||group:0 dead_circumflex b Return group:1 dead_circumflex b Return dead_acute e Return group:0 dead_circumflex b Return|^b||é|^b|"
  "us,de|intl,||C.UTF-8||group:0 dead_circumflex b Return group:1 dead_circumflex b Return dead_circumflex dead_circumflex Return group:0 dead_circumflex b Return||^b|^^||"
)

# The input method: started, and ended (it answers no more once it has
# ended). Each start writes its lines after those of the row's earlier ones.
im_pid=""
im_on() {
  local starts
  starts=$(($(grep -c '^ready$' "$work/im") + 1))
  "$input_method" >>"$work/im" 2>>"$work/im.log" &
  im_pid=$!
  im_ready() { [ "$(grep -c '^ready$' "$work/im")" -ge "$starts" ]; }
  wait_on "$im_pid" im_ready || fail "$name: the input method did not start: $(cat "$work/im.log")"
}
im_off() {
  [ -n "$im_pid" ] || return 0
  end_process "$im_pid"
  im_pid=""
}

# Types the keys of a row: with xdotool, or after "group:N" in that group;
# "im:on" and "im:off" start and end the input method. Each key (or quick
# group) is typed once the probe, or the input method, has taken the one
# before ("took"), at a hand's pace however slowly a busy machine runs it.
taken() { [ $(($(grep -c '^took$' "$work/typed") + $(grep -c '^took$' "$work/im"))) -ge "$1" ]; }
type_keys() {
  local key group="" sent=0
  for key in "$@"; do
    if [ "$key" = im:on ] || [ "$key" = im:off ]; then
      "${key/:/_}"
    elif [ "${key#quick:}" != "$key" ]; then
      # shellcheck disable=SC2046
      xdotool key --delay 0 $(tr ',' ' ' <<<"${key#quick:}")
      sent=$((sent + 1))
      wait_on "$ppid_" taken "$sent" || fail "$name: the probe took none of $key"
    elif [ "${key#group:}" != "$key" ]; then
      group="${key#group:}"
      "$group_keys" "$group" || fail "$name: no group $group"
    else
      if [ -n "$group" ]; then "$group_keys" "$group" "$key" || fail "$name: $key not typed in group $group"
      else xdotool key "$key"; fi
      sent=$((sent + 1))
      wait_on "$ppid_" taken "$sent" || fail "$name: the probe did not take $key, key $sent of \"$*\""
    fi
  done
}

failures=0
rows_done=0
for row in "${rows[@]}"; do
  IFS='|' read -r layout variant option locale environment keys expected <<<"$row"
  expected="${row#*|*|*|*|*|*|}"
  name="$layout${variant:+ $variant}${option:+ $option}${environment:+ $environment} $locale"
  [[ "$name" =~ ${ZANTRI_LAYOUT_ROWS:-.} ]] || continue
  if not_reached "$name"; then
    failures=$((failures + 1))
    rows_done=$((rows_done + 1))
    continue
  fi
  setxkbmap -layout "$layout" -variant "$variant" -option "" ${option:+-option "$option"} ||
    fail "$name: setxkbmap refused the layout"
  : >"$work/typed"
  : >"$work/im"
  : >"$work/im.log"
  # The input method's address file is the row's own.
  export XDG_CONFIG_HOME="$work/config-$rows_done"
  rows_done=$((rows_done + 1))
  if [ "${keys%% *}" = im:runs ]; then
    keys="${keys#im:runs }"
    im_on
  fi
  # shellcheck disable=SC2086
  env LC_ALL="$locale" $environment "$probe" 120 >"$work/typed" 2>"$work/probe.log" &
  ppid_=$!
  wait_on "$ppid_" grep -q ready "$work/typed" || fail "$name: the probe did not open its window: $(cat "$work/probe.log")"
  # Without a window manager the keyboard follows the pointer: into the
  # window, once it is shown.
  probe_window() {
    wid=$(xdotool search --name "zantri key text probe" 2>/dev/null | head -1)
    [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | grep -q 'Map State: IsViewable'
  }
  wait_on "$ppid_" probe_window || fail "$name: no probe window: $(cat "$work/probe.log")"
  xdotool mousemove --window "$wid" 100 100
  # shellcheck disable=SC2086
  type_keys $keys
  returns=$(grep -o ' Return' <<<" $keys" | wc -l)
  all_typed() { [ "$(grep -c '^|$' "$work/typed")" -ge "$returns" ]; }
  wait_on "$ppid_" all_typed
  typed=$(grep -vE '^(ready|took)$' "$work/typed" | tr -d '\n')
  end_process "$ppid_"
  ppid_=""
  im_off
  if [ "$typed" = "$expected" ]; then
    echo "ok: $name: $keys -> $typed"
  else
    echo "FAIL: $name: $keys -> \"$typed\", expected \"$expected\"" >&2
    failures=$((failures + 1))
  fi
done
[ "$rows_done" -gt 0 ] || fail "no row matches ZANTRI_LAYOUT_ROWS ($ZANTRI_LAYOUT_ROWS)"
[ "$failures" = 0 ] || exit 1
echo "ok: $rows_done rows"
