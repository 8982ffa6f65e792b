#!/usr/bin/env bash
# Every build tool names the files of its messages by the path a maintainer
# pastes into a shell: each row runs a tool on what makes it name a file or
# folder (one that is not there, an empty data folder, a folder with an
# accented name), and its words must hold that path as the shell names it
# and no path of a drive ("Z:\..."). Planted faults: stand-in tools that
# name the file with a drive, or with its separators turned, must fail their
# rows; a stand-in that names it as the shell does passes.
#   tool_messages_test.sh GEN_ASSETS COMPILE_CARDS LINT_LAYOUT PACK_ARCHIVE BUILD_LESSON
# (build_lesson reads the card tables of ZANTRI_DATA_DIR before its script)
set -u
declare -A tools=([gen_assets]="$1" [compile_cards]="$2" [lint_layout]="$3" [pack_archive]="$4" [build_lesson]="$5")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The build's own tools run as the build runs them (ZANTRI_TOOL_RUNNER: under
# the sanitizers, without the leak checker).
runner=(${ZANTRI_TOOL_RUNNER:+"$ZANTRI_TOOL_RUNNER"})
tool() { "${runner[@]}" "${tools[$1]}" "${@:2}"; }
mkdir -p "$work/Zantri Café/data" "$work/empty" "$work/fakes"
failures=0

# row NAME EXPECTED(pass|fail) PATH COMMAND...: the command's words (standard
# output and error) must name PATH, and no drive path.
row() {
  local name="$1" expected="$2" path="$3" got=pass
  shift 3
  "$@" >"$work/out" 2>&1
  grep -qF -- "$path" "$work/out" || got=fail
  ! grep -qE '(^|[^A-Za-z])[A-Za-z]:\\' "$work/out" || got=fail
  if [ "$got" = "$expected" ]; then
    echo "ok: $name: $got"
  else
    echo "FAIL: $name: expected $expected, got $got (the words should name $path): $(cat "$work/out")" >&2
    failures=$((failures + 1))
  fi
}
fake() {
  printf '#!/bin/sh\nprintf "%%s\\n" %q >&2\nexit 1\n' "$2" >"$work/fakes/$1"
  chmod +x "$work/fakes/$1"
  echo "$work/fakes/$1"
}

# The tools.
row "contact sheet of a folder with no data" pass "does not load from $work/Zantri Café/data" \
  tool gen_assets --sheet "$work/sheet.png" "$work/Zantri Café/data"
row "data check without its list of steps" pass "$work/empty/steps.txt: cannot be read" \
  tool gen_assets --check "$work/empty/steps.txt" "$work/empty"
row "record of a file that is not there" pass "$work/empty/Vask/none.bin: cannot be read" \
  tool gen_assets --record "$work/record.txt" "$work/empty" Vask/none.bin
row "card sources that are not there" pass "$work/empty/cards/cards.tsv: cannot be read" \
  tool compile_cards "$work/empty/cards" "$work/out"
row "layout script that is not there" pass "$work/empty/none.txt" tool lint_layout "$work/empty/none.txt"
row "archive of a folder that is not there" pass "$work/empty/none" \
  tool pack_archive "$work/empty/none" "$work/out.dat"
row "lesson script that is not there" pass "$work/empty/none.txt" \
  tool build_lesson "$work/empty/none.txt" "$work/out.vdr"
# Planted faults, and a control.
row "a path with its drive" fail "$work/empty/none.txt" \
  "$(fake drive 'Z:\tmp\empty\none.txt: cannot be read')"
row "a drive path beside the shell's" fail "$work/empty/none.txt" \
  "$(fake both "$work/empty/none.txt: cannot be read from Z:\\tmp")"
row "the separators turned" fail "$work/empty/none.txt" "$(fake turned "${work//\//\\}\\empty\\none.txt: cannot be read")"
row "the shell's path" pass "$work/empty/none.txt" "$(fake shell "$work/empty/none.txt: cannot be read")"
[ "$failures" -eq 0 ]
