#!/usr/bin/env bash
# One bad row of each kind of table the build reads gives the lines it must,
# and no more: a field left out of one row is one error, named by a path that
# opens from where the tool ran, at the row's line; the rows after it and the
# checks across the rows and tables (the index order, the translations'
# cards, the keys every language names, the words a picture uses) say
# nothing of it. Each row of the table below cuts the last field of one line
# of a copy of data/ and runs the tool of that table on the copy, as the
# build runs it; the copy unbroken (the control) gives no error at all.
# Planted faults: stand-in tools that add a follow-on line, or name the
# table by its bare name, fail their rows; one that says the right lines
# passes.
#   table_rows_test.sh SOURCE_FOLDER GEN_ASSETS COMPILE_CARDS
set -u
sources="$1"
declare -A tools=([gen_assets]="$2" [compile_cards]="$3")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The build's own tools run as the build runs them (ZANTRI_TOOL_RUNNER: under
# the sanitizers, without the leak checker).
runner=(${ZANTRI_TOOL_RUNNER:+"$ZANTRI_TOOL_RUNNER"})
tool() { "${runner[@]}" "${tools[$1]}" "${@:2}"; }
failures=0
src="$work/src"
data="$work/data"

# A fresh copy of the sources, and the card tables compiled from it (which
# the deck and card picture groups read).
fresh() {
  rm -rf "$src" "$data"
  cp -R "$sources" "$src"
  tool compile_cards "$src/cards" "$data" >/dev/null 2>&1 || { echo "FAIL: the sources do not compile" >&2; exit 1; }
}

# row NAME TABLE LINE EXPECTED COMMAND...: the last field of line LINE of
# TABLE (below the sources) cut (none for "-"); the command's words (standard
# output and error) must be the EXPECTED lines exactly (an empty EXPECTED:
# none). With OUTCOME=fail in the environment, they must not be.
row() {
  local name="$1" table="$2" line="$3" expected="$4" got
  shift 4
  fresh
  if [ "$line" != - ]; then
    awk -F'\t' -v OFS='\t' -v n="$line" 'NR == n { NF = NF - 1 } { print }' "$src/$table" >"$work/cut"
    mv "$work/cut" "$src/$table"
  fi
  "$@" >"$work/out" 2>&1
  got=fail
  [ "$(cat "$work/out")" = "$expected" ] && got=pass
  if [ "$got" = "${OUTCOME:-pass}" ]; then
    echo "ok: $name: $got"
  elif [ "$got" = pass ]; then
    echo "FAIL: $name: the planted words passed: $(cat "$work/out")" >&2
    failures=$((failures + 1))
  else
    echo "FAIL: $name: expected:" >&2
    printf '%s\n' "$expected" >&2
    echo "got ($(wc -l <"$work/out") lines):" >&2
    head -20 "$work/out" >&2
    failures=$((failures + 1))
  fi
}
cards() { tool compile_cards "$src/cards" "$work/out_data"; }
group() { tool gen_assets "$1" "$src" "$data"; }
cards_wait="compile_cards: $src/cards: the checks across the rows and tables wait until the rows above are mended"
further="the table is read no further"

# Planted faults: one bad row of each kind of table.
# card_row NAME TABLE LINE WORDS: compile_cards on the card sources names the
# row's line of cards/TABLE with WORDS, and says the checks across wait.
card_row() {
  row "$1" "cards/$2" "$3" "compile_cards: $src/cards/$2:$3: $4: $further
$cards_wait" cards
}
# group_row NAME TABLE LINE WORDS GROUP [LINE...]: the gen_assets group names
# the row's line of TABLE with WORDS, then says each LINE, then fails.
group_row() {
  local name="$1" table="$2" line="$3" words="$4" group="$5" expected said
  shift 5
  expected="gen_assets: $src/$table:$line: $words"
  for said in "$@"; do expected+=$'\n'"gen_assets: $said"; done
  row "$name" "$table" "$line" "$expected"$'\n'"gen_assets: $group failed" group "$group"
}
card_row "the card set" cards.tsv 511 "11 columns, expected 12"
card_row "a language's card names and texts" cards_GER.tsv 40 "2 columns, expected 3"
card_row "the English game texts" texts_ENG.tsv 20 "1 columns, expected 2"
card_row "a language's game texts" texts_ITA.tsv 20 "1 columns, expected 2"
group_row "the English words of the pictures" words/words_ENG.tsv 5 \
  "a word line is KEY, a tab, then the text: $further" art/y/title \
  "$src/words: the check that every table names the same keys waits until the lines above are mended"
group_row "a picture folder's words" art/y/janken/words.tsv 4 \
  "a word line is KEY, a tab, then the text: $further" art/y/janken \
  "$src/art/y/janken: the pictures wait until the lines above are mended"
group_row "the card pictures' parts" art/card/parts/types.tsv 8 "4 cells, the header has 5" cards/mini
group_row "the CPU decks" decks/cpu_decks.tsv 8 "6 columns, not 7" decks/cpu
group_row "the full-mode decks" decks/full_decks.tsv 12 "6 columns, not 7" decks/full
group_row "the decks' support cards" decks/support.tsv 8 "3 columns, not 4" decks/cpu
group_row "the voice lines" sound/voices.tsv 10 "3 columns, not 4" voice/Pell
group_row "the voice's moods" sound/voice/moods.tsv 5 "4 columns, not 5" voice/Pell
# The control: the tables as they are.
row "the card set unbroken" cards/cards.tsv - "" cards
row "the words unbroken" words/words_ENG.tsv - "" group art/y/janken

# The rows' own planted faults: stand-ins for compile_cards.
says() {
  printf '#!/bin/sh\ncat <<"END"\n%s\nEND\nexit 1\n' "$2" >"$work/$1"
  chmod +x "$work/$1"
  echo "$work/$1"
}
bad_row="compile_cards: $src/cards/cards.tsv:511: 11 columns, expected 12: $further"
OUTCOME=fail row "a follow-on line" cards/cards.tsv 511 "$bad_row
$cards_wait" "$(says follow_on "$bad_row
compile_cards: $src/cards/cards.tsv:512: card 685: index 501 out of order, expected 500
$cards_wait")"
OUTCOME=fail row "the table by its bare name" cards/cards.tsv 511 "$bad_row
$cards_wait" "$(says bare_name "compile_cards: cards.tsv:511: 11 columns, expected 12: $further
$cards_wait")"
row "the right lines" cards/cards.tsv 511 "$bad_row
$cards_wait" "$(says right "$bad_row
$cards_wait")"
[ "$failures" -eq 0 ]
