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
inline constexpr u16 kPlainGolem = 1$<SEMICOLON>  // normal monster
// trap: takes a spell from the opponent's graveyard
inline constexpr u16 kSpellFromFoeGrave = 1091$<SEMICOLON>
${names_end}")

# The header: each number once, each name once, only card numbers, in
# number order.
check_tree(PASS FILES ${cards} ${names})
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr u16 kSpellFromFoeGrave = 1091$<SEMICOLON>
inline constexpr u16 kLifeToll = 1091$<SEMICOLON>
${names_end}"
  SHOWS "engine/cards/card_names.h:5: card 1091 is named twice: kSpellFromFoeGrave at line 4 and kLifeToll here")
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr u16 kPlainWyrm = 1000$<SEMICOLON>
inline constexpr u16 kPlainWyrm = 1091$<SEMICOLON>
${names_end}"
  SHOWS "engine/cards/card_names.h:5: kPlainWyrm names two cards: 1000 at line 4 and 1091 here")
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr u16 kSpellFromFoeGrave = 767$<SEMICOLON>  // the index, not the number
${names_end}"
  SHOWS "engine/cards/card_names.h:4: kSpellFromFoeGrave = 767: no card has the number 767")
check_tree(FAIL FILES ${cards} engine/cards/card_names.h "${names_top}
inline constexpr u16 kSpellFromFoeGrave = 1091$<SEMICOLON>
inline constexpr u16 kPlainGolem = 1$<SEMICOLON>
${names_end}"
  SHOWS "engine/cards/card_names.h:5: kPlainGolem = 1 stands after card 1091: the names go in number order")

# Elsewhere in engine/ and effects/, tests included: each form of a u16
# constant holding a card number fails, naming the card's one name ...
set(forms  # file, the line the constant stands on, the text after "namespace engine {"
  engine/actions/chain.cpp 2 "constexpr u16 kLifeToll = 1091$<SEMICOLON>"
  engine/actions/chain.cpp 2 "static constexpr u16 kLifeToll = 1091$<SEMICOLON>  // costs 2000"
  engine/actions/chain.h 2 "inline constexpr u16 kLifeToll = 1091$<SEMICOLON>"
  engine/actions/chain.cpp 2 "  const u16 kLifeToll = 1091$<SEMICOLON>"
  engine/actions/chain.cpp 2 "static const u16 kLifeToll = 1091u$<SEMICOLON>"
  engine/actions/chain.cpp 2 "constexpr engine::u16 kLifeToll{1091}$<SEMICOLON>"
  engine/actions/chain.cpp 2 "constexpr u16 kNone = 0, kLifeToll = 1091$<SEMICOLON>"
  engine/actions/chain.cpp 2 "inline constexpr u16 kLifeToll =  // a long reason\n    1091$<SEMICOLON>"
  effects/resolve/spells.cpp 2 "constexpr u16 kLifeToll = 1091$<SEMICOLON>"
  effects/resolve/spells_test.cpp 3 "TEST(Spells, Toll) {\n  constexpr u16 kLifeToll = 1091$<SEMICOLON>\n}")
while(forms)
  list(POP_FRONT forms path line text)
  check_tree(FAIL FILES ${cards} ${names} ${path} "namespace engine {\n${text}"
    SHOWS "${path}:${line}: kLifeToll = 1091 is card 1091: card::kSpellFromFoeGrave in engine/cards/card_names.h")
endwhile()
# ... whatever integer type holds it, and as an enum entry, a table row, a
# case label or a test of a card number.
set(forms  # file, the line the number stands on, the text, what the report says
  engine/actions/chain.cpp 1 "constexpr int kLifeToll = 1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "const unsigned kLifeToll = 1091u$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "static constexpr unsigned int kLifeToll{1091}$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "inline constexpr std::uint16_t kLifeToll = 1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "constexpr uint16_t kLifeToll = 1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "constexpr auto kLifeToll = 1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "constexpr std::size_t kLifeToll = 1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "const long kLifeToll = 1091L$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "constexpr int kNone = 0, kLifeToll = 1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "constexpr int kLifeToll =\n    1091$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.h 1 "enum : u16 { kNone = 0, kLifeToll = 1091 }$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.h 3 "enum class Toll : int {\n  None = 0,\n  LifeToll = 1091,  // pays\n}$<SEMICOLON>" "LifeToll = 1091"
  engine/actions/chain.h 3 "enum Toll\n{\n  kLifeToll = 1091\n}$<SEMICOLON>" "kLifeToll = 1091"
  engine/actions/chain.cpp 1 "constexpr Row kRows[] = {{1091, 2000}, {0, 0}}$<SEMICOLON>" "a row keyed by 1091"
  engine/actions/chain.cpp 2 "constexpr Row kRows[] = {\n    {1091},\n}$<SEMICOLON>" "a row keyed by 1091"
  engine/actions/chain.cpp 1 "switch (number) { case 1091: return 2000$<SEMICOLON> }" "case 1091"
  engine/actions/chain.cpp 1 "if (number == 1091) return 2000$<SEMICOLON>" "a test of 1091"
  engine/actions/chain.cpp 1 "if (card != 1091) return 0$<SEMICOLON>" "a test of 1091"
  effects/resolve/spells_test.cpp 1 "expect_cases({{1091, 1, 0, 1}})$<SEMICOLON>" "a row keyed by 1091"
  effects/resolve/spells_test.cpp 1 "board.spell(0, 6, 1091, Face::Down)$<SEMICOLON>" "the card 1091 given bare"
  effects/resolve/spells_test.cpp 1 "const u16 at = index_of(1091)$<SEMICOLON>" "the card 1091 given bare"
  engine/state/board_test.cpp 1 "EXPECT_EQ(duel.cards().number_to_index(1091), 767)$<SEMICOLON>" "the card 1091 given bare"
  engine/state/board_test.cpp 1 "board.hand(0, {kGolem, 1091}).grave(1, {1091})$<SEMICOLON>" "the card 1091 given bare")
# A card given to a board or a lookup is a card whatever its number.
check_tree(FAIL FILES ${cards} ${names} engine/state/board_test.cpp "board.monster(0, 2, 1, Pos::Defence)$<SEMICOLON>"
  SHOWS "engine/state/board_test.cpp:1: the card 1 given bare is card 1: card::kPlainGolem")
check_tree(FAIL FILES ${cards} ${names} engine/state/board_test.cpp "board.deck(1, {1, card::kPlainGolem})$<SEMICOLON>"
  SHOWS "engine/state/board_test.cpp:1: the card 1 given bare is card 1: card::kPlainGolem")
while(forms)
  list(POP_FRONT forms path line text shows)
  check_tree(FAIL FILES ${cards} ${names} ${path} "${text}"
    SHOWS "${path}:${line}: ${shows} is card 1091: card::kSpellFromFoeGrave in engine/cards/card_names.h")
endwhile()
# ... or saying that it has none yet, with or without a header.
check_tree(FAIL FILES ${cards} ${names} engine/actions/flip.cpp "constexpr u16 kFlipper = 500$<SEMICOLON>"
  SHOWS "engine/actions/flip.cpp:1: kFlipper = 500 is card 500: not in card_names.h yet")
check_tree(FAIL FILES ${cards} engine/actions/flip.cpp "constexpr u16 kFlipper = 500$<SEMICOLON>"
  SHOWS "engine/actions/flip.cpp:1: kFlipper = 500 is card 500: not in card_names.h yet")

# Their clean twins: aliases defined from the name, values that are no card
# number, constants of other types, variables, loops and comments.
check_tree(PASS FILES ${cards} ${names}
  engine/actions/chain.cpp "namespace engine {
constexpr u16 kLifeToll = card::kSpellFromFoeGrave$<SEMICOLON>  // the toll card 1091
static constexpr u16 kTollCard = engine::card::kSpellFromFoeGrave$<SEMICOLON>
inline constexpr u16 kStartingLifePoints = 8000$<SEMICOLON>
constexpr u16 kNone = 0, kSecondPrinting = 2000$<SEMICOLON>
constexpr int kTollAmount = 1000$<SEMICOLON>
u16 drawn = 5$<SEMICOLON>
// constexpr u16 kOldToll = 1091$<SEMICOLON>
}"
  effects/resolve/spells_test.cpp "struct PrintedCard { int kind$<SEMICOLON> int atk$<SEMICOLON> int level$<SEMICOLON> }$<SEMICOLON>
const u16 monster = cards.add_card(363, PrintedCard{1, 1091, 8})$<SEMICOLON>
const u16 spell = cards.add_card(669,
                                 PrintedCard{1, 1091, 8})$<SEMICOLON>")

# Their clean twins: beside a u16 constant, small numbers and round amounts
# stand for much else; rows keyed by a name, a value after return, a typed
# value, an enum only declared, a row in a comment or a string.
check_tree(PASS FILES ${cards} ${names}
  engine/actions/chain.cpp "namespace engine {
struct Point { int x, y$<SEMICOLON> }$<SEMICOLON>
constexpr int kOne = 1, kAmount = 1000, kCut = 500$<SEMICOLON>
enum Step : int { kFirst = 1, kLast = 1000 }$<SEMICOLON>
enum class Toll : int$<SEMICOLON>
constexpr Row kRows[] = {{card::kSpellFromFoeGrave, 2000}, {card::kPlainGolem, 5}}$<SEMICOLON>
Row pay() { return {1091, 2}$<SEMICOLON> }
const Point kAt = Point{1091, 3}$<SEMICOLON>
int step(int s) { switch (s) { case 1: return 2$<SEMICOLON> } return s == 1000$<SEMICOLON> }
void deal(Board& board) {
  board.life(0, 1091).monster(0, 1, card::kPlainGolem)$<SEMICOLON>
  board.hand(0, {card::kPlainGolem, kGolem}).card_link(0, 2, card::kSpellFromFoeGrave, 5)$<SEMICOLON>
  EXPECT_EQ(cards.number_to_index(3999), 0)$<SEMICOLON>  // no card
}
// {1091, 2000} once stood here
/* case 1091:
   number == 1091 */
const char* kWhy = \"{1091, 2000}\"$<SEMICOLON>
}")
# Tables and calls, read through the declarations of their structs and
# functions: a place named for a card (a u16 number, card, card_number ...)
# holds a card whatever its number; a u16 place that names no amount, and
# every place of a row whose struct the tree does not declare, the numbers
# that are cards far more often than amounts; a place that names a card in
# one row of a table holds cards in the others, and so does a list of u16
# beside a card's name.
set(entry "struct Entry { u16 number$<SEMICOLON> u16 tag$<SEMICOLON> }$<SEMICOLON>")
set(forms  # the text, the line the number stands on, what the report says
  "${entry}\nEXPECT_EQ(build(), (std::vector<Entry>{{1, 2}}))$<SEMICOLON>" 2 "a row holding 1 is card 1"
  "${entry}\nconst Entry kRows[] = {\n    {500, 2},\n}$<SEMICOLON>" 3 "a row holding 500 is card 500"
  "${entry}\nconst Entry kOne{1000, 2}$<SEMICOLON>" 2 "a row holding 1000 is card 1000"
  "for (const Case& c : {Case{1091, 1}}) {}" 1 "a row holding 1091 is card 1091"
  "for (const Case& c : {Case{card::kPlainGolem, 1}, Case{1, 1}}) {}" 1 "a row holding 1 is card 1"
  "expect({{card::kPlainGolem, 1}, {1000, 2}})$<SEMICOLON>" 1 "a row holding 1000 is card 1000"
  "expect({{\"toll\", 1091}})$<SEMICOLON>" 1 "a row holding 1091 is card 1091"
  "expect({{kSomething, 1091}})$<SEMICOLON>" 1 "a row holding 1091 is card 1091"
  "struct Deal { const char* why$<SEMICOLON> u16 deck_around$<SEMICOLON> }$<SEMICOLON>\nconst Deal kDeal{\"\", 1091}$<SEMICOLON>" 2 "a row holding 1091 is card 1091"
  "for (const u16 c : {u16{500}, u16{card::kPlainGolem}}) {}" 1 "a row holding 500 is card 500"
  "void ask(Duel& duel, int player, u16 card_number)$<SEMICOLON>\nvoid f() { ask(duel, 0, 1)$<SEMICOLON> }" 2 "the card 1 given bare is card 1"
  "void hold(int player, std::initializer_list<u16> numbers)$<SEMICOLON>\nvoid f() { hold(0, {card::kPlainGolem, 500})$<SEMICOLON> }" 2 "a row holding 500 is card 500")
while(forms)
  list(POP_FRONT forms text line shows)
  check_tree(FAIL FILES ${cards} ${names} effects/resolve/spells_test.cpp "${text}"
    SHOWS "effects/resolve/spells_test.cpp:${line}: ${shows}")
endwhile()
# The tests, declarations, casts and subscripts the code writes, in
# hexadecimal, in brackets and as sums too.
set(forms  # the text, what the report says
  "if (zone_card_number(duel, 0, z) == 1091) return$<SEMICOLON>" "a test of 1091"
  "if (n == 1091) return$<SEMICOLON>" "a test of 1091"
  "if (1091 != link.number) return$<SEMICOLON>" "a test of 1091"
  "if (number == 0x443) return$<SEMICOLON>" "a test of 1091"
  "if (number == 1000 + 91) return$<SEMICOLON>" "a test of 1091"
  "if (n == (1091)) return$<SEMICOLON>" "a test of 1091"
  "EXPECT_EQ(zone_number(kHuman, 5), 1091u)$<SEMICOLON>" "a test of 1091"
  "switch (n) { case (1091): return$<SEMICOLON> }" "case 1091"
  "switch (n) { case 0x443: return$<SEMICOLON> }" "case 1091"
  "u16 lock = 1091$<SEMICOLON>" "lock = 1091"
  "engine::u16 lock{1091}$<SEMICOLON>" "lock = 1091"
  "const u16 kLock(1091)$<SEMICOLON>" "kLock = 1091"
  "#define TOLL_CARD 1091" "TOLL_CARD = 1091"
  "#define TOLL_CARD (1091)" "TOLL_CARD = 1091"
  "use(u16{1091})$<SEMICOLON>" "u16{1091}"
  "use(static_cast<u16>(1091))$<SEMICOLON>" "u16{1091}"
  "names[1091] = 1$<SEMICOLON>" "a subscript 1091"
  "s.names[kGerman][1091] = 1$<SEMICOLON>" "a subscript 1091")
while(forms)
  list(POP_FRONT forms text shows)
  check_tree(FAIL FILES ${cards} ${names} effects/resolve/spells_test.cpp "${text}"
    SHOWS "effects/resolve/spells_test.cpp:1: ${shows} is card 1091")
endwhile()
# Beside a card's number, a card whatever its number.
check_tree(FAIL FILES ${cards} ${names} effects/resolve/spells_test.cpp "if (zone_card_number(duel, 0, z) == 1) return$<SEMICOLON>"
  SHOWS "effects/resolve/spells_test.cpp:1: a test of 1 is card 1: card::kPlainGolem")
check_tree(FAIL FILES ${cards} ${names} effects/resolve/spells_test.cpp "EXPECT_EQ(zone_number(kHuman, 5), 1u)$<SEMICOLON>"
  SHOWS "effects/resolve/spells_test.cpp:1: a test of 1 is card 1: card::kPlainGolem")
# Their twins that pass: amounts, sizes, counts and masks beside a test, in a
# declaration, a cast or a subscript.
check_tree(PASS FILES ${cards} ${names}
  effects/resolve/spells_test.cpp "static_assert(sizeof(EventQueue) == 1091)$<SEMICOLON>
static_assert(offsetof(Net, flags) == 1091)$<SEMICOLON>
if (zone_count_number(duel, 0, card::kPlainGolem) == 1) return$<SEMICOLON>
if (flags == 0x443) return$<SEMICOLON>
EXPECT_EQ(record >> 22, 1091u)$<SEMICOLON>
EXPECT_EQ(count, 1)$<SEMICOLON>
if (first + 1u != number) return$<SEMICOLON>
u16 count = 5$<SEMICOLON>
u16 mask = 0x443$<SEMICOLON>
u8 buffer[1091]$<SEMICOLON>
use(u16{1})$<SEMICOLON>
names[3] = 1$<SEMICOLON>
bits[0x443] = 1$<SEMICOLON>
switch (n) { case 3: return$<SEMICOLON> }
#define BUFFER_BYTES 4096")

# ... while a struct or a function of amounts, a parameter whose name says
# nothing, a table of another type and the rows of a function's body pass.
check_tree(PASS FILES ${cards} ${names}
  effects/resolve/spells_test.cpp "struct Event { u16 code$<SEMICOLON> u16 param1$<SEMICOLON> }$<SEMICOLON>
struct Life { u16 points$<SEMICOLON> int atk$<SEMICOLON> }$<SEMICOLON>
void play(u16 code, int player, u16 p1)$<SEMICOLON>
void life(int player, u16 points)$<SEMICOLON>
void text(const char* format, u32 number)$<SEMICOLON>
void f() {
  const Life kLife{1091, 1091}$<SEMICOLON>
  play(3, 1, 1091)$<SEMICOLON>
  life(0, 1001)$<SEMICOLON>
  text(\"%d\", 1091)$<SEMICOLON>
  const auto shown = Event{1, card::kPlainGolem}$<SEMICOLON>
  const auto gain = Event{2, 500}$<SEMICOLON>
  const std::uint64_t big = std::uint64_t{1091} << 20$<SEMICOLON>
  expect({{1, 0x0443}, {2, 0x0500}})$<SEMICOLON>
}")

# A constant of another type that is no card goes on the list too.
check_tree(PASS FILES ${cards} ${names}
  engine/flow/headless.cpp "constexpr int kSpellRowY = 1091$<SEMICOLON>")

# The other folders of the card rules are held to it whole: the simulator,
# the save data and the card tools ...
set(forms  # file, the text, what the report says
  sim/card_decks.cpp "constexpr int kToll = 1091$<SEMICOLON>" "kToll = 1091"
  shell/save/collection.cpp "const std::array<LimitListEntry, 1> g_LimitList = {{{1091, 0}}}$<SEMICOLON>"
    "a row keyed by 1091"
  tools/compile_cards/card_tables_test.cpp "row_of(s, 1091).packs = 1$<SEMICOLON>" "the card 1091 given bare"
  tools/compile_cards/card_tables_test.cpp "EXPECT_NE(card_number_to_index(1091), 0)$<SEMICOLON>"
    "the card 1091 given bare"
  tools/compile_cards/card_rules_check.cpp "return db_.NumberToIndex(1091)$<SEMICOLON>" "the card 1091 given bare")
while(forms)
  list(POP_FRONT forms path text shows)
  check_tree(FAIL FILES ${cards} ${names} ${path} "${text}"
    SHOWS "${path}:1: ${shows} is card 1091: card::kSpellFromFoeGrave in engine/cards/card_names.h")
endwhile()
# ... and the rest of the tree in the forms that only a card takes there: a
# u16 constant, a case label, a test of a card number, a card given to a
# board or a lookup ...
set(forms
  duel_screen/effects/affect_effect.cpp "constexpr engine::u16 kToll = 1091$<SEMICOLON>" "kToll = 1091"
  game/screens/bust_up/bust_up_pickers.cpp "switch (cardNumber) { case 1091: return$<SEMICOLON> }" "case 1091"
  deck/editor/deck_rules.cpp "if (number == 1091) return$<SEMICOLON>" "a test of 1091"
  duel_screen/sprites/staged_board_test.cpp "board.spell(0, 5, 1091)$<SEMICOLON>" "the card 1091 given bare"
  card_view/card_info.cpp "const int at = card_number_to_index(1091)$<SEMICOLON>" "the card 1091 given bare")
while(forms)
  list(POP_FRONT forms path text shows)
  check_tree(FAIL FILES ${cards} ${names} ${path} "${text}"
    SHOWS "${path}:1: ${shows} is card 1091: card::kSpellFromFoeGrave in engine/cards/card_names.h")
endwhile()
# ... while its pixels, text ids and tables of other things, which take card
# numbers' values too, pass.
check_tree(PASS FILES ${cards} ${names}
  duel_screen/board_geometry.cpp "constexpr int kRowTop = 1091$<SEMICOLON>
constexpr unsigned kHintText = 1091$<SEMICOLON>
constexpr Point kCorners[] = {{1091, 500}, {1000, 1091}}$<SEMICOLON>
enum Text : unsigned { kHint = 1091 }$<SEMICOLON>
board.hand(player, {cards[i % 1091]})$<SEMICOLON>")
# Not their build folders.
check_tree(PASS FILES ${cards} ${names}
  engine/build/CMakeCache.txt "# a build"
  engine/build/generated/cards.h "constexpr u16 kToll = 1091$<SEMICOLON>")
check_tree(FAIL FILES ${cards} ${names}
  engine/build/CMakeCache.txt "# a build"
  engine/actions/chain.cpp "constexpr u16 kLifeToll = 1091$<SEMICOLON>"
  SHOWS "engine/actions/chain.cpp:1: kLifeToll = 1091")

# A constant listed as no card passes where its list puts it, and only there;
# the list holds only constants that stand.
check_tree(PASS FILES ${cards} ${names}
  engine/state/duel_generator.h "inline constexpr u16 kOldDuelVersion = 1000$<SEMICOLON>")
check_tree(FAIL FILES ${cards} ${names}
  engine/state/duel_generator.h "inline constexpr u16 kOldDuelVersion = 1000$<SEMICOLON>
inline constexpr u16 kSleeper = 1000$<SEMICOLON>"
  SHOWS "engine/state/duel_generator.h:2: kSleeper = 1000 is card 1000")
check_tree(FAIL FILES ${cards} ${names}
  engine/actions/replay.cpp "inline constexpr u16 kOldDuelVersion = 1000$<SEMICOLON>"
  SHOWS "engine/actions/replay.cpp:1: kOldDuelVersion = 1000 is card 1000")
check_tree(FAIL FILES ${cards} ${names}
  engine/state/duel_generator.h "inline constexpr u16 kDuelVersion = 3$<SEMICOLON>"
  SHOWS "engine/state/duel_generator.h: holds no kOldDuelVersion any more")

check_cases_done("the card-name check")
