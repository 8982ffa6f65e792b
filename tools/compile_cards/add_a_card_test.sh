#!/bin/bash
# A card added as the README's "A card's rule, and how a card is added" adds
# one: a vanilla monster at the end of a copy of data/cards (its row in
# cards.tsv, its name and text in every cards_<LANG>.tsv) and nothing else.
# The copy compiles and passes the card tables' checks, its pictures are
# drawn, the card tests pass on its tables, the card plays in the decks built
# around it, and the seeded duels of the tests (their pinned log hashes and
# golden log) come out as they are: a new card moves none of them.
# A monster whose name's noun has no row in data/art/card/parts/subjects.tsv
# stops the card pictures before the first is drawn, naming the card.
#
#   add_a_card_test.sh SOURCE_ROOT WORK_FOLDER COMPILE_CARDS VALIDATE_CARDS GEN_ASSETS DUEL_SIM
#                      CARD_TOOLS_TESTS EFFECTS_CARDS_TESTS DUEL_SIM_TESTS
set -euo pipefail

source_root=$1 work=$2 duel_sim=$6 card_tools_tests=$7 effects_cards_tests=$8 duel_sim_tests=$9
# The build's own tools run as the build runs them (ZANTRI_TOOL_RUNNER: under
# the sanitizers, without the leak checker).
runner=(${ZANTRI_TOOL_RUNNER:+"$ZANTRI_TOOL_RUNNER"})
compile_cards=("${runner[@]}" "$3") validate_cards=("${runner[@]}" "$4") gen_assets=("${runner[@]}" "$5")
unset ZANTRI_UPDATE_GOLDENS

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

# A copy of the card sources with one vanilla monster added at the end: the
# next index, a number no card has, the first edition, a noun the pictures
# know ("Tinker").
add_card() {
  local cards=$1 english_name=$2
  cp -r "$source_root/data/cards" "$cards"
  local last
  last=$(awk -F'\t' '!/^#/ && $1 ~ /^[0-9]+$/ { last = $1 } END { print last }' "$cards/cards.tsv")
  index=$((last + 1))
  number=$(awk -F'\t' '!/^#/ && $2 ~ /^[0-9]+$/ { taken[$2] = 1 }
                       END { for (n = 1; n < 2000; ++n) if (!(n in taken) && !((n + 2000) in taken)) { print n; exit } }' \
             "$cards/cards.tsv")
  printf '%s\t%s\tpyre\tblaze\t3\tnormal\t-\t1200\t900\t0\t%s\t%s\n' "$index" "$number" "$english_name" \
    "It mends the village kettles for a song." >>"$cards/cards.tsv"
  printf '%s\t%s\t%s\n' "$number" "真鍮の鋳掛け屋" "村のやかんを歌ひとつで直してくれる。" >>"$cards/cards_JPN.tsv"
  printf '%s\t%s\t%s\n' "$number" "Messing-Kesselflicker" "Er flickt die Kessel des Dorfes für ein Lied." >>"$cards/cards_GER.tsv"
  printf '%s\t%s\t%s\n' "$number" "Rétameur de laiton" "Il répare les bouilloires du village pour une chanson." \
    >>"$cards/cards_FRA.tsv"
  printf '%s\t%s\t%s\n' "$number" "Calderaio d'ottone" "Ripara i paioli del villaggio per una canzone." >>"$cards/cards_ITA.tsv"
  printf '%s\t%s\t%s\n' "$number" "Calderero de latón" "Arregla las teteras del pueblo a cambio de una canción." \
    >>"$cards/cards_SPA.tsv"
}

# ---- the card added -----------------------------------------------------------------------
add_card "$work/cards" "Brass Tinker"
data="$work/data"
"${compile_cards[@]}" "$work/cards" "$data" || fail "the card tables do not compile with card $number added"
"${validate_cards[@]}" "$data" || fail "the card tables with card $number fail their checks"
"${gen_assets[@]}" cards/mini "$source_root/data" "$data" || fail "the card pictures are not drawn with card $number added"

# The card tests and the seeded duels (the pinned log hashes and the golden
# log among them) on the copy's tables.
export ZANTRI_DATA_DIR=$data ZANTRI_CARD_SOURCES=$work/cards
"$card_tools_tests" --gtest_brief=1 || fail "the card tables' tests fail with card $number added"
"$effects_cards_tests" --gtest_brief=1 || fail "the card rule table's tests fail with card $number added"
"$duel_sim_tests" --gtest_brief=1 || fail "a seeded duel moved with card $number added"
unset ZANTRI_DATA_DIR ZANTRI_CARD_SOURCES

around=$("$duel_sim" --data "$data" --around "$number" --count 2 --replay) ||
  fail "the decks built around card $number do not play: $around"
grep -q "card=$number " <<<"$around" || fail "the decks were not built around card $number: $around"
echo "card $number at index $index: compiled, checked, drawn, played; the seeded duels stand"

# ---- a name the pictures do not know ---------------------------------------------------------
add_card "$work/unknown" "Brass Zorblet"
"${compile_cards[@]}" "$work/unknown" "$work/unknown_data" || fail "the card tables do not compile with card $number added"
if message=$("${gen_assets[@]}" cards/mini "$source_root/data" "$work/unknown_data" 2>&1); then
  fail "a monster named by a noun that subjects.tsv lacks was drawn"
fi
grep -q "card $number \"Brass Zorblet\": the noun \"Zorblet\" of its name is in no row of parts/subjects.tsv" <<<"$message" ||
  fail "the unknown noun is not told: $message"
[ ! -e "$work/unknown_data/Vask/mini.dat" ] || fail "pictures were drawn before the unknown noun was told"
echo "an unknown noun stops the pictures before the first is drawn: $(grep -c . <<<"$message") line(s)"
echo "1 passed, 0 failed"
