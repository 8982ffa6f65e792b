#!/usr/bin/env bash
# The program's answers to its command line, before anything starts (no
# display, no data, no window): "--help" prints every option and ends with
# status 0; an unknown option, or "-replay" without its file, is told on
# standard error with status 2 and the game does not start.
#   command_line_test.sh GAME
set -u
game="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the game without a display in a home of its own; $1 the case's name.
run() {
  local name="$1"
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    ZANTRI_MULTI_INSTANCE=1 XDG_CONFIG_HOME="$work/$name" XDG_DATA_HOME="$work/$name" \
    timeout 60 "$game" "$@" >"$work/$name/out" 2>"$work/$name/err")
  echo $?
}

status=$(run help --help)
[ "$status" -eq 0 ] || fail "--help: status $status, expected 0"
for option in -win -16 -24 -32 -nosound -fps -speedy -e -h -duel -autoduel "-replay FILE" \
  -Ljpn -Leng -Lger -Lfra -Lita -Lspa --check-data --help; do
  grep -qF -- "  $option " "$work/help/out" || fail "--help does not name $option: $(cat "$work/help/out")"
done
[ ! -s "$work/help/err" ] || fail "--help wrote to standard error: $(cat "$work/help/err")"
[ -z "$(ls -A "$work/help" | grep -v -e '^out$' -e '^err$')" ] || fail "--help made files: $(ls -A "$work/help")"

# Table: the arguments, the words standard error must hold.
while IFS='|' read -r name words args; do
  # shellcheck disable=SC2086
  status=$(run "$name" $args)
  [ "$status" -eq 2 ] || fail "$name ($args): status $status, expected 2"
  grep -qF -- "$words" "$work/$name/err" || fail "$name ($args): standard error lacks \"$words\": $(cat "$work/$name/err")"
  grep -qF -- "--help" "$work/$name/err" || fail "$name ($args): standard error does not point at --help"
  [ ! -s "$work/$name/out" ] || fail "$name ($args): wrote to standard output: $(cat "$work/$name/out")"
done <<'CASES'
unknown|unknown option --bogus|-win --bogus
one letter off|unknown option -wim|-wim
longer than a switch|unknown option -winx|-winx
replay without a file|-replay needs a FILE|-win -replay
CASES

[ "$failures" -eq 0 ] && echo "ok: the command line's answers"
exit $((failures > 0))
