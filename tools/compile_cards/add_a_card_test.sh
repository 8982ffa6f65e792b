#!/bin/bash
# A card added as the README's "A card's rule, and how a card is added" adds
# one. First a vanilla monster at the end of a copy of data/cards (its row in
# cards.tsv, its name and text in every cards_<LANG>.tsv) and nothing else:
# the copy compiles and passes the card tables' checks, its pictures are
# drawn, the card tests pass on its tables, the card plays in the decks built
# around it, and the seeded duels of the tests (their pinned log hashes and
# golden log) come out as they are: a new card moves none of them. A monster
# whose name's noun has no row in data/art/card/parts/subjects.tsv stops the
# card pictures before the first is drawn, naming the card. Then two cards
# with rules, each step of the README followed on a copy of the source tree,
# which the build system builds (below).
#
#   add_a_card_test.sh SOURCE_ROOT WORK_FOLDER BUILD_FOLDER GENERATOR SETTINGS COMPILE_CARDS VALIDATE_CARDS
#                      GEN_ASSETS DUEL_SIM CARD_TOOLS_TESTS EFFECTS_CARDS_TESTS DUEL_SIM_TESTS
# (BUILD_FOLDER: this build's; GENERATOR and SETTINGS, a file of cmake -C: how
# it was configured.)
set -euo pipefail

source_root=$1 work=$2 main_build=$3 generator=$4 settings=$5
shift 5
duel_sim=$4 card_tools_tests=$5 effects_cards_tests=$6 duel_sim_tests=$7
# The build's own tools run as the build runs them (ZANTRI_TOOL_RUNNER: under
# the sanitizers, without the leak checker).
runner=(${ZANTRI_TOOL_RUNNER:+"$ZANTRI_TOOL_RUNNER"})
compile_cards=("${runner[@]}" "$1") validate_cards=("${runner[@]}" "$2") gen_assets=("${runner[@]}" "$3")
unset ZANTRI_UPDATE_GOLDENS

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

# Appends a card to the card sources in CARDS: the next index, the first
# number no card has (nor its second printing), the first edition. KIND is
# normal or effect (a level-3 blaze pyre of 1200 ATK and 900 DEF) or spell;
# then the English name and text, and the name and text in Japanese,
# German, French, Italian and Spanish. Sets index and number.
add_card_row() {
  local cards=$1 kind=$2 name=$3 text=$4
  local last
  last=$(awk -F'\t' '!/^#/ && $1 ~ /^[0-9]+$/ { last = $1 } END { print last }' "$cards/cards.tsv")
  index=$((last + 1))
  number=$(awk -F'\t' '!/^#/ && $2 ~ /^[0-9]+$/ { taken[$2] = 1 }
                       END { for (n = 1; n < 2000; ++n) if (!(n in taken) && !((n + 2000) in taken)) { print n; exit } }' \
             "$cards/cards.tsv")
  if [ "$kind" = spell ]; then
    printf '%s\t%s\tspell\t-\t0\t-\t-\t0\t0\t0\t%s\t%s\n' "$index" "$number" "$name" "$text" >>"$cards/cards.tsv"
  else
    printf '%s\t%s\tpyre\tblaze\t3\t%s\t-\t1200\t900\t0\t%s\t%s\n' "$index" "$number" "$kind" "$name" "$text" \
      >>"$cards/cards.tsv"
  fi
  shift 4
  for language in JPN GER FRA ITA SPA; do
    printf '%s\t%s\t%s\n' "$number" "$1" "$2" >>"$cards/cards_$language.tsv"
    shift 2
  done
}

# A copy of the card sources with one vanilla monster added at the end, named
# by a noun the pictures know ("Tinker") or another.
add_card() {
  local cards=$1 english_name=$2
  cp -r "$source_root/data/cards" "$cards"
  add_card_row "$cards" normal "$english_name" "It mends the village kettles for a song." \
    "真鍮の鋳掛け屋" "村のやかんを歌ひとつで直してくれる。" \
    "Messing-Kesselflicker" "Er flickt die Kessel des Dorfes für ein Lied." \
    "Rétameur de laiton" "Il répare les bouilloires du village pour une chanson." \
    "Calderaio d'ottone" "Ripara i paioli del villaggio per una canzone." \
    "Calderero de latón" "Arregla las teteras del pueblo a cambio de una canción."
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

# ---- a card with a rule and a CPU entry -----------------------------------------------------
# The README's steps, followed on a copy of the source tree for two cards: a
# monster whose normal summon gains its player 500 life points (the summon
# wakes it, and the CPU summons it face up) and a spell that deals 700
# damage (the CPU plays it in its spell and trap run). The copy is configured
# as this build is and built by its own build system (below); its build
# compiles and checks its card tables, and on them the card checks, the rule
# table's, the resolve machines' and the CPU's tests pass, the seeded duels
# and their goldens stand, the CPU soak plays both cards, and the decks built
# around each play it with the outcome table finding nothing its row does
# not name.
#
# The copy's build folder sits in the copy where this build's sits in the
# source tree: the compiler cache sees the tree's paths from the build folder
# (the top CMakeLists.txt), so every file the steps leave alone is this
# build's object, from the cache.
place=$(realpath --relative-to="$source_root" "$main_build")
case "$place" in ..* | .) place=build ;; esac
tree="$work/tree"
copy_build="$tree/$place"
mkdir -p "$tree"
tar -C "$source_root" --exclude=./build --exclude="./$place" --exclude=./.git -cf - . | tar -C "$tree" -xf -

# inserts LINE into FILE before the first line of the block that starts at
# the line matching START whose card number (read by NUMBER_OF from the line)
# is above NUMBER, or before the block's closing line `});` or `};`.
insert_in_number_order() {
  local file=$1 start=$2 number=$3 line=$4
  awk -v start="$start" -v number="$number" -v line="$line" -v names="$tree/engine/cards/card_names.h" '
    BEGIN {
      while ((getline l < names) > 0)
        if (match(l, /inline constexpr CardNumber k[A-Za-z0-9]+\{[0-9]+\};/)) {
          split(substr(l, RSTART, RLENGTH), w, /[ {};]+/)
          value[w[4]] = w[5]
        }
    }
    function number_of(text,   m) {
      if (match(text, /inline constexpr CardNumber k[A-Za-z0-9]+\{[0-9]+\};/)) { split(substr(text, RSTART, RLENGTH), m, /[ {};]+/); return m[5] }
      if (match(text, /^ *\{card::k[A-Za-z0-9]+,/)) { split(substr(text, RSTART, RLENGTH), m, /[{:,]+/); return value[m[3]] }
      return ""
    }
    !done && $0 ~ start { inside = 1 }
    inside && !done {
      n = number_of($0)
      if ((n != "" && n + 0 > number + 0) || $0 ~ /^\}\)?;/) { print line; done = 1; inside = 0 }
    }
    { print }
    END { if (!done) exit 1 }
  ' "$file" >"$file.new" && mv "$file.new" "$file" || fail "no place for card $number in $file"
}
# inserts LINE into FILE before the closing line of the block that starts at
# the line matching START.
append_to_block() {
  local file=$1 start=$2 line=$3
  awk -v start="$start" -v line="$line" '
    !done && $0 ~ start { inside = 1 }
    inside && !done && $0 ~ /^\}\)?;/ { print line; done = 1; inside = 0 }
    { print }
    END { if (!done) exit 1 }
  ' "$file" >"$file.new" && mv "$file.new" "$file" || fail "no block $start in $file"
}

cards="$tree/data/cards"
# 1. The rows of the card table and their translations.
add_card_row "$cards" effect "Brass Tinker" "Effect monster. When this card is normal summoned: you gain 500 life points." \
  "真鍮の鋳掛け屋" "効果モンスター。このカードが通常召喚された時：自分は500ライフポイント回復する。" \
  "Messing-Kesselflicker" "Effektmonster. Wenn diese Karte als Normalbeschwörung beschworen wird: Du erhältst 500 Lebenspunkte." \
  "Rétameur de laiton" "Monstre à effet. Quand cette carte est invoquée normalement : vous gagnez 500 points de vie." \
  "Calderaio d'ottone" "Mostro con effetto. Quando questa carta viene evocata normalmente: guadagni 500 punti vita." \
  "Calderero de latón" "Monstruo de efecto. Cuando esta carta es invocada de modo normal: ganas 500 puntos de vida."
monster=$number
add_card_row "$cards" spell "Ember of Tinkerford" "Spell. Your opponent takes 700 damage." \
  "ティンカーフォードの熾火" "魔法。相手に700ダメージを与える。" \
  "Glut von Tinkerford" "Zauber. Dein Gegner erhält 700 Schaden." \
  "Braise de Tinkerford" "Magie. Votre adversaire subit 700 points de dommages." \
  "Brace di Tinkerford" "Magia. Il tuo avversario subisce 700 danni." \
  "Ascua de Tinkerford" "Mágica. Tu adversario recibe 700 de daño."
spell=$number
# 2. Their pictures: "Tinker" is in subjects.tsv, "Ember" in things.tsv.
# 3. Their names, in number order.
insert_in_number_order "$tree/engine/cards/card_names.h" 'inline constexpr CardNumber k' "$monster" \
  "inline constexpr CardNumber kSummonGain500Tinker{$monster};  // monster: its normal summon gains 500 life points"
insert_in_number_order "$tree/engine/cards/card_names.h" 'inline constexpr CardNumber k' "$spell" \
  "inline constexpr CardNumber kBurn700Ember{$spell};  // spell: opponent takes 700 damage"
# 4. Their rule records, each slot's row, and the monster's row among those its summon wakes.
insert_in_number_order "$tree/effects/cards/card_rule_table.cpp" 'kCardSlots = ' "$monster" "    {card::kSummonGain500Tinker, R},"
insert_in_number_order "$tree/effects/cards/card_rule_table.cpp" 'kCardSlots = ' "$spell" "    {card::kBurn700Ember, R},"
append_to_block "$tree/effects/resolve/life_points.cpp" 'kOneShots = ' \
  "    {card::kSummonGain500Tinker, true, Who::Self, Amount::Fixed, 500},"
append_to_block "$tree/effects/resolve/life_points.cpp" 'kOneShots = ' \
  "    {card::kBurn700Ember, false, Who::Opponent, Amount::Fixed, 700},"
append_to_block "$tree/engine/actions/summon.h" 'kAfterSummon\[\] = ' \
  "    {card::kSummonGain500Tinker, Wakes::Normal, Does::QueueEffect},"
# 5. The CPU: the monster among those it summons face up, the spell in its spell and trap run.
append_to_block "$tree/effects/cpu/cpu_judge.cpp" 'kSummonedFaceUp\[\] = ' "    card::kSummonGain500Tinker,"
append_to_block "$tree/effects/cpu/cpu_card_table.cpp" 'kSpellsTraps\[\] = ' "    {card::kBurn700Ember, J::Always},"
# 6. Their rows of the outcome table.
append_to_block "$tree/sim/card_outcome_table.cpp" 'kOutcomeRules\[\] = ' \
  "    {card::kSummonGain500Tinker, {gain(500), kNone}, {}},"
append_to_block "$tree/sim/card_outcome_table.cpp" 'kOutcomeRules\[\] = ' \
  "    {card::kBurn700Ember, {kNone, loss(700)}, {}},"

started=$SECONDS
cmake -S "$tree" -B "$copy_build" -G "$generator" -C "$settings" >"$work/configure.log" 2>&1 ||
  fail "the copy of the tree does not configure: $(tail -20 "$work/configure.log")"
echo "the copy configured in $((SECONDS - started)) s"
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4

# build TARGET...: the targets of the copy, built by its build system; the
# log of every build is $work/build.log.
build() {
  local started=$SECONDS
  echo "--- cmake --build $copy_build --target $*" >>"$work/build.log"
  if ! cmake --build "$copy_build" -j "$jobs" --target "$@" >"$work/last_build.log" 2>&1; then
    cat "$work/last_build.log" >>"$work/build.log"
    fail "the copy's $* do not build: $(grep -m1 -A12 '^FAILED:' "$work/last_build.log" || tail -20 "$work/last_build.log")"
  fi
  cat "$work/last_build.log" >>"$work/build.log"
  echo "built $*: $(grep -c '^\[[0-9/]*\] Building' "$work/last_build.log" || true) compile step(s)," \
    "the compiler cache's hits among them, in $((SECONDS - started)) s"
}

# plays BUILT CARD: the decks built around CARD, played by the CPU sides of
# the build folder BUILT on its tables; fails when its outcome does what its
# row does not name or it never acts.
plays() {
  local built=$1 card=$2 around
  around=$(ZANTRI_DATA_DIR=$built/data "$built/duel_sim" --around "$card" --count 24 --sides cpu,cpu --outcomes --replay) ||
    return 1
  echo "card $card acted in $(grep -c "card=$card acted=yes" <<<"$around") of 24 duels"
  grep -q "card=$card acted=yes" <<<"$around"
}

# The card tables (compiled and checked against the rules as the build does),
# the small card pictures (data/CMakeLists.txt's step of the set) and the
# programs that run on them.
build duel_sim card_tools_tests effects_cards_tests effects_resolve_tests effects_cpu_tests duel_sim_tests \
  duel_sim_soak_tests card_data data/cards_mini.stamp
export ZANTRI_DATA_DIR=$copy_build/data ZANTRI_CARD_SOURCES=$cards
for suite in card_tools_tests effects_cards_tests effects_resolve_tests effects_cpu_tests duel_sim_tests; do
  "$copy_build/tests/$suite" --gtest_brief=1 || fail "$suite fails with cards $monster and $spell added"
done
"$copy_build/tests/duel_sim_soak_tests" --gtest_brief=1 --gtest_filter=DuelSimSoak.CpuDuelsEndKeepTheInvariantsAndReplay ||
  fail "the CPU soak fails with cards $monster and $spell added"
for card in "$monster" "$spell"; do
  plays "$copy_build" "$card" ||
    fail "the decks built around card $card do not play, it never acts, or it does what its row does not name"
done
unset ZANTRI_DATA_DIR ZANTRI_CARD_SOURCES
echo "cards $monster and $spell with their rules: built, checked, soaked, played; the seeded duels stand" \
  "($((SECONDS - started)) s since the copy was made)"

# ---- the same cards with a step done wrong: planted faults the checks above must catch -------------
# plant NAME FILE SED_SCRIPT PROGRAM CHECK: FILE of the copy edited by
# SED_SCRIPT, PROGRAM built again by the copy's build; CHECK, given the build
# folder, must fail. FILE is then put back as it was (a newer file, which the
# next build compiles again).
plant() {
  local name=$1 file=$2 script=$3 program=$4 check=$5
  cp "$tree/$file" "$work/unplanted"
  sed -i -E "$script" "$tree/$file"
  cmp -s "$work/unplanted" "$tree/$file" && fail "the fault $name was not planted in $file"
  build "$program"
  if "$check" "$copy_build" >"$work/planted_$name.log" 2>&1; then
    fail "the fault $name was not caught: $(tail -5 "$work/planted_$name.log")"
  fi
  cp "$work/unplanted" "$tree/$file"
  echo "planted fault caught: $name"
}
rule_table_tests() { ZANTRI_DATA_DIR=$1/data "$1/tests/effects_cards_tests" --gtest_brief=1; }
plays_spell() { plays "$1" "$spell"; }
plays_monster() { plays "$1" "$monster"; }
# The spell's row of the outcome table names 500 where it deals 700.
plant outcome-row-amount sim/card_outcome_table.cpp "s/(card::kBurn700Ember, \{kNone, loss\()700/\1500/" duel_sim \
  plays_spell
# The spell's rule record declares a resolve slot its family has no row for.
plant resolve-row-missing effects/resolve/life_points.cpp "/card::kBurn700Ember, false/d" effects_cards_tests \
  rule_table_tests
# The monster is left out of the summons that wake it: its decks never see it act.
plant summon-row-missing engine/actions/summon.h "/card::kSummonGain500Tinker, Wakes/d" duel_sim plays_monster
# The monster put among those that can only be special summoned, a table held
# in a header that no line of the steps above touches (the build compiles
# every file that includes it again): it is never normal summoned, so it
# never acts.
plant special-summon-only engine/state/card_rules.h "s/(card::kBanishesGale)\};/\1, card::kSummonGain500Tinker};/" \
  duel_sim plays_monster

echo "1 passed, 0 failed"
