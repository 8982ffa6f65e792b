# The link half of the layout check fails on every way a library can call up
# or sideways without an include, and passes calls down, within a folder and
# through an interface. Each case builds a few small static libraries under
# WORK, each from one source in its folder, and runs the check on them.
# Run as a test:
#   cmake -DCHECK=<CheckLayoutLinks.cmake> -DNM=<nm> -DCXX=<C++ compiler> -DAR=<ar> -DWORK=<scratch folder>
#         -P CheckLayoutLinksTest.cmake
cmake_minimum_required(VERSION 3.25)
foreach(needed NM CXX AR)
  if(NOT ${needed})
    message(FATAL_ERROR "${needed} must be set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/CheckFixtureTrees.cmake)
# check_libraries(PASS|FAIL LIBRARIES folder name source [folder name source ...] [SHOWS text]):
# the library lib<name>.a of folder, built from source (a semicolon written
# as $<SEMICOLON>), for each; the check must pass, or fail naming SHOWS.
function(check_libraries expected)
  cmake_parse_arguments(C "" "SHOWS" "LIBRARIES" ${ARGN})
  begin_case()
  set(libraries)
  set(names)
  while(C_LIBRARIES)
    list(POP_FRONT C_LIBRARIES folder name source)
    string(REPLACE "$<SEMICOLON>" ";" source "${source}")
    file(WRITE ${root}/${folder}/${name}.cpp "${source}\n")
    execute_process(COMMAND ${CXX} -std=c++20 -O0 -c ${name}.cpp -o ${name}.cpp.o WORKING_DIRECTORY ${root}/${folder}
                    RESULT_VARIABLE failed ERROR_VARIABLE why)
    if(failed)
      message(FATAL_ERROR "case ${number}: ${folder}/${name}.cpp does not compile:\n${why}")
    endif()
    execute_process(COMMAND ${AR} rcs lib${name}.a ${name}.cpp.o WORKING_DIRECTORY ${root}/${folder} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "case ${number}: ${AR} failed")
    endif()
    list(APPEND libraries "${folder}=${root}/${folder}/lib${name}.a")
    list(APPEND names lib${name}.a)
  endwhile()
  list(JOIN libraries "|" libraries)
  execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} "-DLIBRARIES=${libraries}" -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check_outcome("${expected}" "${C_SHOWS}" "${number} (${names})")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(effects_rule "namespace effects { int resolve_card(int card) { return card + 1$<SEMICOLON> } }")
set(effects_table "namespace effects { int g_table[4] = {1, 2, 3, 4}$<SEMICOLON> }")
set(state_query "namespace engine { int zone_count(int player) { return player + 5$<SEMICOLON> } }")

# A function of a folder above, declared by hand, whatever its form.
set(calls
  "namespace effects { int resolve_card(int card)$<SEMICOLON> }
int engine_step(int c) { return effects::resolve_card(c)$<SEMICOLON> }"
  "namespace effects { int resolve_card(int)$<SEMICOLON> }
namespace engine { int (*g_step)(int) = &effects::resolve_card$<SEMICOLON> }"
  "namespace effects { extern int g_table[4]$<SEMICOLON> }
int engine_read() { return effects::g_table[1]$<SEMICOLON> }")
foreach(call IN LISTS calls)
  check_libraries(FAIL LIBRARIES
    effects/rules rules "${effects_rule}\n${effects_table}"
    engine/flow flow "${call}"
    SHOWS "engine/ (libflow.a, flow.cpp.o) calls effects::")
endforeach()
check_libraries(FAIL LIBRARIES
  effects/rules rules "${effects_rule}"
  engine/flow flow "namespace effects { int resolve_card(int card)$<SEMICOLON> }
int engine_step(int c) { return effects::resolve_card(c)$<SEMICOLON> }"
  SHOWS "engine/ (libflow.a, flow.cpp.o) calls effects::resolve_card(int), which only effects/ defines (librules.a): effects/ lies above engine/")
check_libraries(FAIL LIBRARIES
  effects/rules rules "extern \"C\" int eff_resolve(int card) { return card$<SEMICOLON> }"
  engine/flow flow "extern \"C\" int eff_resolve(int)$<SEMICOLON>\nint engine_step() { return eff_resolve(3)$<SEMICOLON> }"
  SHOWS "engine/ (libflow.a, flow.cpp.o) calls eff_resolve, which only effects/ defines (librules.a)")
# Inside the engine: the card database lies below the duel's state.
check_libraries(FAIL LIBRARIES
  engine/state state "${state_query}"
  engine/cards cards "namespace engine { int zone_count(int)$<SEMICOLON> int f() { return zone_count(1)$<SEMICOLON> } }"
  SHOWS "engine/cards/ (libcards.a, cards.cpp.o) calls engine::zone_count(int), which only engine/state/ defines (libstate.a): engine/state/ lies above engine/cards/")
# Folders of one row call none of each other.
check_libraries(FAIL LIBRARIES
  duel_screen duel_screen "int duel_screen_open() { return 1$<SEMICOLON> }"
  deck deck "int duel_screen_open()$<SEMICOLON>\nint deck_open() { return duel_screen_open()$<SEMICOLON> }"
  SHOWS "deck/ (libdeck.a, deck.cpp.o) calls duel_screen_open(), which only duel_screen/ defines (libduel_screen.a): duel_screen/ and deck/ stand side by side")
# A library outside the layout's folders.
check_libraries(FAIL LIBRARIES newthing helper "int helper() { return 1$<SEMICOLON> }"
  SHOWS "newthing/: the library")

# Calls down and within a folder; an interface of a lower folder that a
# higher one implements; the standard library; an inline function that
# both folders hold.
check_libraries(PASS LIBRARIES
  engine/state state "${state_query}
inline int twice(int x) { return 2 * x$<SEMICOLON> }
int state_twice(int x) { return twice(x)$<SEMICOLON> }"
  engine/flow flow "#include <string>
namespace engine { int zone_count(int)$<SEMICOLON> int actions_step()$<SEMICOLON> }
struct RulesPort { virtual ~RulesPort() = default$<SEMICOLON> virtual int resolve(int card) = 0$<SEMICOLON> }$<SEMICOLON>
int flow_step(RulesPort& rules) { return rules.resolve(engine::zone_count(0)) + engine::actions_step()$<SEMICOLON> }
std::string flow_name() { return std::string(40, 'x')$<SEMICOLON> }"
  engine/actions actions "namespace engine { int actions_step() { return 2$<SEMICOLON> } }
struct RulesPort$<SEMICOLON> int flow_step(RulesPort&)$<SEMICOLON>
int actions_call() { return flow_step(*static_cast<RulesPort*>(nullptr))$<SEMICOLON> }"
  effects/rules rules "namespace engine { int zone_count(int)$<SEMICOLON> }
struct RulesPort { virtual ~RulesPort() = default$<SEMICOLON> virtual int resolve(int card) = 0$<SEMICOLON> }$<SEMICOLON>
struct CardRules : RulesPort { int resolve(int card) override { return engine::zone_count(card)$<SEMICOLON> } }$<SEMICOLON>
RulesPort* make_rules() { return new CardRules$<SEMICOLON> }
inline int twice(int x) { return 2 * x$<SEMICOLON> }
int rules_twice(int x) { return twice(x)$<SEMICOLON> }")

# The global operator new and delete that a library of a higher folder
# replaces are the standard library's too.
check_libraries(PASS LIBRARIES
  platform/app allocator "#include <cstdlib>
#include <new>
void* operator new(std::size_t size) { return std::malloc(size ? size : 1)$<SEMICOLON> }
void operator delete(void* p) noexcept { std::free(p)$<SEMICOLON> }
void operator delete(void* p, std::size_t) noexcept { std::free(p)$<SEMICOLON> }"
  platform/os thread "int* make_one() { return new int(1)$<SEMICOLON> }
void drop(int* p) { delete p$<SEMICOLON> }")

check_cases_done("the layout's link check")
