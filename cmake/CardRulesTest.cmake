# The card finder on a small tree: a card's row, its name, the aliases defined
# from it and every line that names it, rules and tests apart, folder by
# folder; not a longer name that begins alike, not a role name another file
# gives another card, not a stray build folder. Run as a test:
#   cmake -DFINDER=<CardRules.cmake> -DWORK=<scratch folder> -P CardRulesTest.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT FINDER OR NOT WORK)
  message(FATAL_ERROR "FINDER and WORK must be set")
endif()
set(root ${WORK}/tree)
file(REMOVE_RECURSE ${WORK})

# The tree, each file written whole (its semicolons kept).
file(WRITE ${root}/data/cards/cards.tsv [=[# The card set.
index	number	type	attr	level	kind	subtype	atk	def	packs	name	text
1	1	sorcerer	umbral	2	normal	-	650	700	0	Golem of Corspire	It guards the bread.
300	500	psion	umbral	3	effect	-	800	700	0	Flipper	FLIP: destroy a monster [once].
767	1091	trap	-	0	-	-	0	0	1	Tripwire at Iskspire	Add a spell from your opponent's graveyard to your hand; when you activate it, you lose 2000 life points.
]=])
file(WRITE ${root}/engine/cards/card_names.h [=[namespace engine::card {
inline constexpr CardNumber kPlainGolem{1};
inline constexpr CardNumber kFlipDestroysMonster{500};  // flip: destroy a monster
// trap: takes a spell from the opponent's graveyard; casting it costs 2000 LP
inline constexpr CardNumber kSpellFromFoeGrave{1091};
}
]=])
file(WRITE ${root}/engine/actions/chain_rules.h [=[namespace engine {
inline constexpr CardNumber kLifeToll = card::kSpellFromFoeGrave;  // its spell costs 2000
inline constexpr u16 kSpellFromFoeGraveCount = 3;
}
]=])
file(WRITE ${root}/engine/actions/chain.cpp [=[#include "engine/actions/chain_rules.h"
namespace engine {
void pay(Duel& d, u16 n) {
  if (n == kLifeToll) d.lp -= 2000;
  d.count = kSpellFromFoeGraveCount;
}
}
]=])
file(WRITE ${root}/effects/resolve/spells.cpp [=[namespace effects {
constexpr CardNumber kTaken = engine::card::kSpellFromFoeGrave;  // the spell it takes
constexpr CardNumber kTrap = card::kPlainGolem;
const Row kRows[] = {
    {card::kSpellFromFoeGrave, &opponent_spell_to_hand},
    {card::kFlipDestroysMonster, &destroy_one},
};
bool taken(u16 n) { return n == kTaken; }
}
]=])
file(WRITE ${root}/effects/cpu/cpu_judge.cpp [=[namespace effects {
constexpr CardNumber kTaken = card::kFlipDestroysMonster;  // another card's role
bool flips(u16 n) { return n == kTaken; }
constexpr std::array<u16, 2> kBoth{card::kFlipDestroysMonster, card::kSpellFromFoeGrave};  // a list, no alias
bool either(u16 n) { return in(n, kBoth); }
}
]=])
file(WRITE ${root}/effects/cpu/cpu_macros.h [=[#define kFlipper card::kFlipDestroysMonster
]=])
file(WRITE ${root}/effects/cpu/cpu_turn.cpp [=[bool flipper(u16 n) { return n == kFlipper; }
]=])
file(WRITE ${root}/effects/resolve/spells_test.cpp [=[TEST(Spells, TakesFromTheFoe) {
  duel.set_hand(0, {card::kSpellFromFoeGrave});
  EXPECT_EQ(duel.lp(0), 6000);  // kLifeToll paid
}
]=])
file(WRITE ${root}/effects/resolve/resolve_fixture.h [=[inline void hand_trap(Duel& d) { d.set_hand(0, {card::kSpellFromFoeGrave}); }
]=])
file(WRITE ${root}/engine/build/CMakeCache.txt "# a build\n")
file(WRITE ${root}/engine/build/generated/cards.cpp "CardNumber k = card::kSpellFromFoeGrave;\n")
file(WRITE ${root}/.cache/cards.cpp "CardNumber k = card::kSpellFromFoeGrave;\n")
file(WRITE ${root}/docs/notes.txt "card::kSpellFromFoeGrave\n")

set(failures 0)
# expect(<number> PASS|FAIL <text>): the finder's report on the number is
# the text, or it fails naming the text.
function(expect number result expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DNUMBER=${number} -DOUTPUT=${WORK}/report.txt
                          -P ${FINDER}
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(result STREQUAL "PASS")
    set(report "")
    if(EXISTS ${WORK}/report.txt)
      file(READ ${WORK}/report.txt report)
    endif()
    if(NOT status EQUAL 0 OR NOT report STREQUAL expected)
      message("card ${number}: expected\n${expected}\ngot (${status})\n${report}${error}")
      math(EXPR count "${failures} + 1")
      set(failures ${count} PARENT_SCOPE)
    endif()
  else()
    string(FIND "${error}" "${expected}" at)
    if(status EQUAL 0 OR at EQUAL -1)
      message("card ${number}: expected a failure naming '${expected}', got (${status})\n${error}")
      math(EXPR count "${failures} + 1")
      set(failures ${count} PARENT_SCOPE)
    endif()
  endif()
  file(REMOVE ${WORK}/report.txt)
endfunction()

expect(1091 PASS [=[1091 Tripwire at Iskspire (index 767), trap
  Add a spell from your opponent's graveyard to your hand; when you activate it, you lose 2000 life points.
card::kSpellFromFoeGrave  engine/cards/card_names.h:5
  alias kTaken  effects/resolve/spells.cpp:2
  alias kLifeToll  engine/actions/chain_rules.h:2
Rules
  effects/cpu/
    effects/cpu/cpu_judge.cpp:4: constexpr std::array<u16, 2> kBoth{card::kFlipDestroysMonster, card::kSpellFromFoeGrave};  // a list, no alias
  effects/resolve/
    effects/resolve/spells.cpp:2: constexpr CardNumber kTaken = engine::card::kSpellFromFoeGrave;  // the spell it takes
    effects/resolve/spells.cpp:5: {card::kSpellFromFoeGrave, &opponent_spell_to_hand},
    effects/resolve/spells.cpp:8: bool taken(u16 n) { return n == kTaken; }
  engine/actions/
    engine/actions/chain.cpp:4: if (n == kLifeToll) d.lp -= 2000;
    engine/actions/chain_rules.h:2: inline constexpr CardNumber kLifeToll = card::kSpellFromFoeGrave;  // its spell costs 2000
Tests
  effects/resolve/
    effects/resolve/resolve_fixture.h:1: inline void hand_trap(Duel& d) { d.set_hand(0, {card::kSpellFromFoeGrave}); }
    effects/resolve/spells_test.cpp:2: duel.set_hand(0, {card::kSpellFromFoeGrave});
    effects/resolve/spells_test.cpp:3: EXPECT_EQ(duel.lp(0), 6000);  // kLifeToll paid
]=])
expect(500 PASS [=[500 Flipper (index 300), effect monster: psion, umbral, level 3, ATK 800 DEF 700
  FLIP: destroy a monster [once].
card::kFlipDestroysMonster  engine/cards/card_names.h:3
  alias kTaken  effects/cpu/cpu_judge.cpp:2
  alias kFlipper  effects/cpu/cpu_macros.h:1
Rules
  effects/cpu/
    effects/cpu/cpu_judge.cpp:2: constexpr CardNumber kTaken = card::kFlipDestroysMonster;  // another card's role
    effects/cpu/cpu_judge.cpp:3: bool flips(u16 n) { return n == kTaken; }
    effects/cpu/cpu_judge.cpp:4: constexpr std::array<u16, 2> kBoth{card::kFlipDestroysMonster, card::kSpellFromFoeGrave};  // a list, no alias
    effects/cpu/cpu_macros.h:1: #define kFlipper card::kFlipDestroysMonster
    effects/cpu/cpu_turn.cpp:1: bool flipper(u16 n) { return n == kFlipper; }
  effects/resolve/
    effects/resolve/spells.cpp:6: {card::kFlipDestroysMonster, &destroy_one},
Tests
  none
]=])
# Every card at once: the same reports, one file each.
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DNUMBER=all -DOUTPUT=${WORK}/all -P ${FINDER}
                RESULT_VARIABLE status ERROR_VARIABLE error)
foreach(number 1 500 1091)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DNUMBER=${number} -DOUTPUT=${WORK}/one.txt -P ${FINDER})
  file(READ ${WORK}/one.txt one)
  set(every "")
  if(EXISTS ${WORK}/all/${number}.txt)
    file(READ ${WORK}/all/${number}.txt every)
  endif()
  if(NOT status EQUAL 0 OR NOT every STREQUAL one)
    message("card ${number} among all (${status}):\n${every}${error}\nalone:\n${one}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# The test of the whole tree fails on a finder that misses a place or lists
# one too many, and on a name nothing uses; it passes the finder itself.
function(expect_tree result shows finder)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFINDER=${finder} -DROOT=${root} -DWORK=${WORK}/tree_test
                          -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CardRulesTreeTest.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${shows}" at)
  if((result STREQUAL "PASS" AND NOT status EQUAL 0) OR (result STREQUAL "FAIL" AND (status EQUAL 0 OR at EQUAL -1)))
    message("the tree test on ${finder}: expected ${result} naming '${shows}', got (${status})\n${out}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()
set(CARD_FINDER ${FINDER})
foreach(change missing extra)
  if(change STREQUAL "missing")
    set(EDIT [=[string(REGEX REPLACE "    effects/resolve/spells_test.cpp:3:[^\n]*\n" "" report "${report}")]=])
  else()
    set(EDIT [=[string(APPEND report "    engine/actions/chain.cpp:5: d.count = kSpellFromFoeGraveCount;\n")]=])
  endif()
  file(CONFIGURE OUTPUT ${WORK}/${change}_finder.cmake CONTENT [=[
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DNUMBER=${NUMBER} -DOUTPUT=${OUTPUT} -P @CARD_FINDER@)
file(READ ${OUTPUT}/1091.txt report)
@EDIT@
file(WRITE ${OUTPUT}/1091.txt "${report}")
]=] @ONLY)
endforeach()
expect_tree(PASS "" ${FINDER})
expect_tree(FAIL "card 1091: the finder misses effects/resolve/spells_test.cpp:3: EXPECT_EQ(duel.lp(0), 6000)"
            ${WORK}/missing_finder.cmake)
expect_tree(FAIL "card 1091: the finder lists engine/actions/chain.cpp:5: d.count = kSpellFromFoeGraveCount"
            ${WORK}/extra_finder.cmake)
file(READ ${root}/engine/cards/card_names.h names)
file(APPEND ${root}/engine/cards/card_names.h "namespace engine::card {\ninline constexpr CardNumber kUnused{767};\n}\n")
expect_tree(FAIL "card 767: nothing besides engine/cards/card_names.h names it" ${FINDER})
file(WRITE ${root}/engine/cards/card_names.h "${names}")

# A card number bare where a card stands ({500, 2} in a row of cards) does
# not compile (cmake/CardNumberFormsTest.cmake), so no place hides from the
# names.
# A function named by a card's number stands for the card where it is called:
# a finder that lists only the names misses its callers.
file(WRITE ${root}/effects/resolve/guard.cpp [=[int eff_guard_card_1091(Duel& duel);
int resolve(Duel& duel) { return eff_guard_card_1091(duel); }
]=])
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DNUMBER=1091 -DOUTPUT=${WORK}/guard.txt -P ${FINDER})
file(READ ${WORK}/guard.txt guard)
string(FIND "${guard}" "effects/resolve/guard.cpp:2: int resolve(Duel& duel) { return eff_guard_card_1091(duel); }" at)
if(at EQUAL -1)
  message("card 1091: the finder misses the caller of eff_guard_card_1091:\n${guard}")
  math(EXPR failures "${failures} + 1")
endif()
expect_tree(PASS "" ${FINDER})
set(EDIT [=[string(REGEX REPLACE "    effects/resolve/guard.cpp:2:[^\n]*\n" "" report "${report}")]=])
file(CONFIGURE OUTPUT ${WORK}/names_only_finder.cmake CONTENT [=[
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DNUMBER=${NUMBER} -DOUTPUT=${OUTPUT} -P @CARD_FINDER@)
file(READ ${OUTPUT}/1091.txt report)
@EDIT@
file(WRITE ${OUTPUT}/1091.txt "${report}")
]=] @ONLY)
expect_tree(FAIL "card 1091: the finder misses effects/resolve/guard.cpp:2:" ${WORK}/names_only_finder.cmake)
file(REMOVE ${root}/effects/resolve/guard.cpp)

expect(1091x FAIL "'1091x' is no card number")
# A card index given for a number is said to be one, with its card; any other
# number is no card's (scripts/card fails on both).
expect(767 PASS [=[767 is no card number but a card index: index 767 is card 1091 Tripwire at Iskspire (card::kSpellFromFoeGrave). Its places: scripts/card 1091
]=])
expect(768 PASS [=[768 is no card number of data/cards/cards.tsv.
]=])

file(WRITE ${root}/engine/cards/card_names.h "namespace engine::card {\n}\n")
expect(1 PASS [=[1 Golem of Corspire (index 1), normal monster: sorcerer, umbral, level 2, ATK 650 DEF 700
  It guards the bread.
No name in engine/cards/card_names.h: no rule names this card.
]=])

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} report(s) went wrong")
endif()
message(STATUS "the card finder reports every place a card's rule lives, and nothing else")
