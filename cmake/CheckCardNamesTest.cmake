# The card-name check fails on every case it exists for and passes the clean
# twin of each. Each case is a small tree written under WORK; the check runs
# on it as the suite runs it on the sources (CheckFixtureTrees.cmake).
# Run as a test:
#   cmake -DCHECK=<CheckCardNames.cmake> -DWORK=<scratch folder> -P CheckCardNamesTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckFixtureTrees.cmake)

# Four cards: 1, 500 and 1000 are monsters, 1091 a trap.
set(cards data/cards/cards.tsv [=[# The card set.
index	number	type	attr	level	kind	subtype	atk	def	packs	name	text
1	1	sorcerer	umbral	2	normal	-	650	700	0	Golem of Corspire	It guards the bread.
300	500	psion	umbral	3	effect	-	800	700	0	Flipper	Flip: destroy a monster.
600	1000	wyrm	blaze	4	normal	-	1200	700	0	Sleeper	It sleeps.
767	1091	trap	-	0	-	-	0	0	1	Tripwire at Iskspire	Trap. Add a spell from your opponent's graveyard to your hand.]=])
set(names_top "// Every card the rules name.\n#pragma once\nnamespace engine::card {")
set(names_end "}  // namespace engine::card")
set(names engine/cards/card_names.h "${names_top}
inline constexpr CardNumber kPlainGolem{1}$<SEMICOLON>  // normal monster
// trap: takes a spell from the opponent's graveyard
inline constexpr CardNumber kSpellFromFoeGrave{1091}$<SEMICOLON>
${names_end}")

# The header: each number once, each name once, only card numbers, in
# number order.
check_tree(PASS FILES ${cards} ${names})
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr CardNumber kSpellFromFoeGrave{1091}$<SEMICOLON>
inline constexpr CardNumber kLifeToll{1091}$<SEMICOLON>
${names_end}"
  SHOWS "engine/cards/card_names.h:5: card 1091 is named twice: kSpellFromFoeGrave at line 4 and kLifeToll here")
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr CardNumber kPlainWyrm{1000}$<SEMICOLON>
inline constexpr CardNumber kPlainWyrm{1091}$<SEMICOLON>
${names_end}"
  SHOWS "engine/cards/card_names.h:5: kPlainWyrm names two cards: 1000 at line 4 and 1091 here")
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr CardNumber kSpellFromFoeGrave{767}$<SEMICOLON>  // the index, not the number
${names_end}"
  SHOWS "engine/cards/card_names.h:4: kSpellFromFoeGrave = 767: no card has the number 767")
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr CardNumber kSpellFromFoeGrave{1091}$<SEMICOLON>
inline constexpr CardNumber kPlainGolem{1}$<SEMICOLON>
${names_end}"
  SHOWS "engine/cards/card_names.h:5: kPlainGolem = 1 stands after card 1091: the names go in number order")

# Every conversion the compiler lets through fails outside the places that
# read numbers, on the line it begins on, and passes in such a place.
set(forms  # the text after "namespace engine {", the line the conversion begins on, what the report says
  "CardNumber toll = card_number_from(1091)$<SEMICOLON>" 2 "card_number_from"
  "CardNumber toll = engine::card_number_from(number)$<SEMICOLON>" 2 "card_number_from"
  "const auto toll = card_number_from (\n    1091)$<SEMICOLON>" 2 "card_number_from"
  "CardNumber toll = static_cast<CardNumber>(1091)$<SEMICOLON>" 2 "a cast to CardNumber"
  "auto toll = static_cast<const engine::CardNumber>(number)$<SEMICOLON>" 2 "a cast to CardNumber"
  "auto toll = std::bit_cast<CardNumber>(u16{1091})$<SEMICOLON>" 2 "a cast to CardNumber"
  "auto toll = reinterpret_cast<const CardNumber*>(bytes)$<SEMICOLON>" 2 "a cast to CardNumber"
  "CardNumber toll = (CardNumber)1091$<SEMICOLON>" 2 "a cast to CardNumber"
  "CardNumber toll = CardNumber{1091}$<SEMICOLON>" 2 "a value in CardNumber's braces"
  "CardNumber toll = engine::CardNumber {\n    1091}$<SEMICOLON>" 2 "a value in CardNumber's braces"
  "constexpr CardNumber kLifeToll{1091}$<SEMICOLON>" 2 "a value in CardNumber's braces"
  "struct Row {\n  CardNumber card{number}$<SEMICOLON>\n}$<SEMICOLON>" 3 "a value in CardNumber's braces"
  "CardNumber toll = CardNumber(1091)$<SEMICOLON>" 2 "a value in CardNumber's parentheses"
  "CardNumber toll = engine::CardNumber(\n    number)$<SEMICOLON>" 2 "a value in CardNumber's parentheses"
  "using Card = CardNumber$<SEMICOLON>" 2 "an alias of CardNumber"
  "using Card = const engine::CardNumber$<SEMICOLON>" 2 "an alias of CardNumber"
  "typedef engine::CardNumber Card$<SEMICOLON>" 2 "an alias of CardNumber")
while(forms)
  list(POP_FRONT forms text line what)
  check_tree(FAIL FILES ${cards} ${names} engine/actions/chain.cpp "namespace engine {\n${text}\n}"
    SHOWS "engine/actions/chain.cpp:${line}: ${what}: a number becomes a card only where numbers come in")
  check_tree(PASS FILES ${cards} ${names} engine/state/record_numbers.h "namespace engine {\n${text}\n}")
endwhile()
# A place on the list that converts nothing any more.
check_tree(FAIL FILES ${cards} ${names} shell/save/deck_file.cpp "int read_deck()$<SEMICOLON>"
  SHOWS "shell/save/deck_file.cpp: turns no number into a card any more")

# The tests' own conversion stands in tests only.
check_tree(FAIL FILES ${cards} ${names} engine/actions/chain.cpp "CardNumber fake = test_card_number(4000)$<SEMICOLON>"
  SHOWS "engine/actions/chain.cpp:1: test_card_number outside the tests")
check_tree(FAIL FILES ${cards} ${names} engine/state/record_numbers.h "CardNumber fake = test_card_number(4000)$<SEMICOLON>"
  SHOWS "engine/state/record_numbers.h:1: test_card_number outside the tests")
foreach(test engine/actions/chain_test.cpp engine/actions/actions_fixture.h effects/resolve/resolve_fixture.h
        engine/cards/fuzz/fuzz_card_tables.cpp effects/ritual/ritual_bench.cpp bench/duel_bench.cpp
        engine/state/fake_card_lookup.h display/testing/cards.h)
  check_tree(PASS FILES ${cards} ${names} ${test} "CardNumber fake = test_card_number(4000)$<SEMICOLON>")
endforeach()

# A card's number tested against a bare number: the compiler sees two
# integers.
check_tree(FAIL FILES ${cards} ${names} engine/actions/chain.cpp "if (card_number_value(n) == 1091) return$<SEMICOLON>"
  SHOWS "engine/actions/chain.cpp:1: a card's number tested against a bare number")
check_tree(FAIL FILES ${cards} ${names} effects/resolve/spells_test.cpp
  "EXPECT_TRUE(1091 != card_number_value(number_at(0, 1, 0)))$<SEMICOLON>"
  SHOWS "effects/resolve/spells_test.cpp:1: a card's number tested against a bare number")

# A card's number switched over, bounded by bare numbers or tested for
# equality with anything but 0 (a number kept under a name of its own): the
# compiler sees integers. Each beside its twin that names the card; a bound
# under a name (where the second printings begin) passes.
set(number_forms  # the planted text, the line it begins on, what the report says; its twin
  "switch (card_number_value(n)) {\n  case 1091: return 1$<SEMICOLON>\n}" 1 "a switch over a card's number"
  "switch (n) {\n  case card::kSpellFromFoeGrave: return 1$<SEMICOLON>\n}"
  "int rule = 0$<SEMICOLON>\nswitch (const u16 number = card_number_value(\n    n)) {}" 2 "a switch over a card's number"
  "int rule = 0$<SEMICOLON>\nswitch (const CardNumber card = n) {}"
  "return card_number_value(n) >= 1091 && card_number_value(n) <= 1095$<SEMICOLON>" 1 "a card's number bounded by a bare number"
  "return n >= card::kSpellFromFoeGrave && n <= card::kBoundRevivalTrap$<SEMICOLON>"
  "return 1095 > card_number_value(n)$<SEMICOLON>" 1 "a card's number bounded by a bare number"
  "return card_number_value(n) < kSecondPrinting$<SEMICOLON>"
  "constexpr u16 kToll = 1091$<SEMICOLON>\nreturn card_number_value(n) == kToll$<SEMICOLON>" 2 "a card's number tested for equality"
  "return n == card::kSpellFromFoeGrave$<SEMICOLON>"
  "return kToll != engine::card_number_value(n)$<SEMICOLON>" 1 "a card's number tested for equality"
  "return card_number_value(n) != 0$<SEMICOLON>"
  "return card_number_value(a) == card_number_value(b)$<SEMICOLON>" 1 "a card's number tested for equality"
  "return a == b$<SEMICOLON>")
while(number_forms)
  list(POP_FRONT number_forms text line what twin)
  check_tree(FAIL FILES ${cards} ${names} engine/actions/chain.cpp "${text}"
    SHOWS "engine/actions/chain.cpp:${line}: ${what}")
  check_tree(FAIL FILES ${cards} ${names} engine/actions/chain_test.cpp "${text}"
    SHOWS "engine/actions/chain_test.cpp:${line}: ${what}")
  check_tree(PASS FILES ${cards} ${names} engine/actions/chain.cpp "${twin}")
endwhile()
# The type of a switch's case labels stands for a card nowhere but in its
# header: a label made of it is a number made a card.
check_tree(FAIL FILES ${cards} ${names} engine/actions/chain.cpp "switch (n) {\n  case CardNumber::CaseLabel{1091}: break$<SEMICOLON>\n}"
  SHOWS "engine/actions/chain.cpp:2: CardNumber's case label type")
check_tree(FAIL FILES ${cards} ${names} engine/actions/chain.cpp "auto label = static_cast<CardNumber::CaseLabel>(n)$<SEMICOLON>"
  SHOWS "engine/actions/chain.cpp:1: CardNumber's case label type")

# Their clean twins: no card, a copy written with "=", a card by its name,
# a type named like it, declarations and function types, bounds of a card's
# number, and every form above in a comment or a string.
check_tree(PASS FILES ${cards} ${names} engine/actions/chain.cpp "namespace engine {
CardNumber none{}$<SEMICOLON>
CardNumber none_too = CardNumber{}$<SEMICOLON>
CardNumber toll = card::kSpellFromFoeGrave$<SEMICOLON>
const CardNumber copy = toll$<SEMICOLON>
CardNumberList list{card::kSpellFromFoeGrave}$<SEMICOLON>
CardNumber card_of(u16 index)$<SEMICOLON>
CardNumber (*lookup)(u16 index) = nullptr$<SEMICOLON>
std::vector<CardNumber> cards{card::kPlainGolem}$<SEMICOLON>
bool first = card_number_value(toll) < kSecondPrinting && card_number_value(toll) != 0$<SEMICOLON>
u16 word = card_number_value(toll)$<SEMICOLON>
// CardNumber{1091}, card_number_from(1091), test_card_number(1), static_cast<CardNumber>(5)
const char* what = \"CardNumber{1091} card_number_from(7) (CardNumber)5\"$<SEMICOLON>
/* using Card = CardNumber$<SEMICOLON> */
}")

check_cases_done("the card-name check")
