# The layout check fails on every way an include can point up or sideways, on
# code outside the layout's folders and on include circles, and passes a tree
# that keeps the layout. Each case is a small tree written under WORK; the
# check runs on it as the suite runs it on the sources (CheckFixtureTrees.cmake).
# Run as a test:
#   cmake -DCHECK=<CheckLayout.cmake> -DWORK=<scratch folder> -P CheckLayoutTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/CheckFixtureTrees.cmake)

# A tree that keeps the layout: includes down and within a folder, in quotes
# and angle brackets, beside the file and from the top, system headers, a
# generated header the tree does not hold, and a build folder whose files are
# not the project's.
check_tree(PASS FILES
  game/game.h "#include \"engine/flow/duel.h\""
  game/game.cpp "#include \"game.h\"\n#include <engine/flow/duel.h>\n#include <vector>"
  engine/flow/duel.h "#include \"../state/board.h\"\n#include \"generated/data/codes.h\""
  engine/state/board.h "#include <cstdint>"
  engine/state/board.hpp "#include \"board.h\""
  engine/state/board.cc "# include \"engine/state/board.hpp\""
  build/release/CMakeCache.txt "# a build"
  build/release/generated/data/codes.h "#include \"game/game.h\""
  .cache/index/x.h "#include \"game/game.h\"")

# Includes in comments and strings are none.
check_tree(PASS FILES
  game/game.h "// nothing"
  engine/state/board.cpp "// #include \"game/game.h\"
/* the old way:
#include \"game/game.h\"
*/
const char* kHow = \"/*\"$<SEMICOLON>
#include \"board.h\"
const char* kWas = R\"(
#include \"game/game.h\"
)\"$<SEMICOLON>
const char* kEnd = \"*/\"$<SEMICOLON>"
  engine/state/board.h "// nothing")

# Each way an include of a higher folder can be written, from a lower one.
set(upward
  engine/state/board.cpp "#include \"game/game.h\""
  engine/state/board.cpp "#include <game/game.h>"
  engine/state/board.cpp "#  include   <game/game.h>  // the game"
  engine/state/board.cpp "#include \"../../game/game.h\""
  engine/state/board.cpp "#include \"../state/../../game/game.h\""
  engine/state/board.hpp "#include \"game/game.h\""
  engine/state/board.cc "#include \"game/game.h\""
  engine/state/board.inc "#include <game/game.h>"
  engine/state/board.cpp "#include \"game/game.hpp\""
  engine/state/board.CPP "#include \"game/game.h\""
  engine/state/board.Hpp "#include <game/game.h>"
  engine/state/board.cpp "#include_next <game/game.h>"
  engine/state/board.cpp "# include_next \"../../game/game.h\""
  engine/state/board.cpp "#define BOARD_GAME \"game/game.h\"\n#include BOARD_GAME"
  engine/state/board.cpp "#define BOARD_GAME <game/game.h>\n#include BOARD_GAME"
  # Comments before the path, between "#" and its word, before the "#", and
  # lines joined by a backslash at their end.
  engine/state/board.cpp "#include /* the game */ \"game/game.h\""
  engine/state/board.cpp "#include /* the\n  game */ <game/game.h>"
  engine/state/board.cpp "#/* x */include \"game/game.h\""
  engine/state/board.cpp "/* x */ #include \"game/game.h\""
  engine/state/board.cpp "#include \\\n  \"game/game.h\""
  engine/state/board.cpp "#in\\\nclude \"ga\\\nme/game.h\""
  engine/state/board.cpp "# \\\n include_next /**/ <game/game.h>"
  engine/state/board.cpp "%:include \"game/game.h\""
  engine/state/board.cpp "#define BOARD_GAME /* where */ \"game/game.h\"\n#include /**/ BOARD_GAME"
  engine/state/board.cpp "#define BOARD_GAME \\\n  <game/game.h>\n#include BOARD_GAME"
  engine/state/board.cpp "const char* kEnd = \"*/\"$<SEMICOLON>\nint a[2]$<SEMICOLON> /* [ */\n#include \"game/game.h\"")
while(upward)
  list(POP_FRONT upward path text)
  string(REGEX REPLACE "\\\\\n" "" joined "${text}")
  string(REGEX MATCH "game/game\\.h(pp)?" target "${joined}")
  check_tree(FAIL FILES game/game.h "// nothing" game/game.hpp "// nothing" engine/state/board.h "// nothing" ${path} "${text}"
             SHOWS "${path}: includes ${target}: game/ lies above engine/")
endwhile()

# A macro defined in another file of the tree is followed too.
check_tree(FAIL FILES
  game/game.h "// nothing"
  engine/state/names.h "#define BOARD_GAME \"game/game.h\""
  engine/state/board.cpp "#include \"names.h\"\n#include BOARD_GAME"
  SHOWS "engine/state/board.cpp: includes game/game.h: game/ lies above engine/")

# A macro the tree does not define names a host library's header: only the
# door to the host includes those.
check_tree(PASS FILES platform/os/font.cpp "#include <ft2build.h>\n#include FT_FREETYPE_H")
check_tree(FAIL FILES engine/font.cpp "#include FT_FREETYPE_H"
           SHOWS "engine/font.cpp: includes through FT_FREETYPE_H")

# A build folder inside a layout folder is passed over, and only it: the rest
# of the folder is read.
check_tree(PASS FILES
  engine/build/CMakeCache.txt "# a build"
  engine/build/generated/codes.h "#include \"game/game.h\""
  game/game.h "// nothing")
check_tree(FAIL FILES
  engine/build/CMakeCache.txt "# a build"
  game/game.h "// nothing"
  engine/state/board.cpp "#include \"game/game.h\""
  SHOWS "engine/state/board.cpp: includes game/game.h: game/ lies above engine/")
check_tree(FAIL FILES
  engine/state/build/CMakeCache.txt "# a build"
  game/game.h "// nothing"
  engine/state/board.cpp "#include \"game/game.h\""
  SHOWS "engine/state/board.cpp: includes game/game.h: game/ lies above engine/")

# Folders of one row include none of each other.
check_tree(FAIL FILES
  deck/deck_scene.cpp "#include <duel_screen/duel_scene.h>"
  duel_screen/duel_scene.h "// nothing"
  SHOWS "deck/deck_scene.cpp: includes duel_screen/duel_scene.h: deck/ and duel_screen/ stand side by side")

# platform/os/ lies below platform/: the longer folder holds its files.
check_tree(FAIL FILES
  platform/os/window.cpp "#include \"platform/app/application.h\""
  platform/app/application.h "// nothing"
  SHOWS "platform/os/window.cpp: includes platform/app/application.h: platform/ lies above platform/os/")

# Inside the engine the card database lies below the duel's state, and both
# below the flow.
check_tree(FAIL FILES
  engine/cards/card_names.h "#include \"engine/state/card_word.h\""
  engine/state/card_word.h "// nothing"
  SHOWS "engine/cards/card_names.h: includes engine/state/card_word.h: engine/state/ lies above engine/cards/")
check_tree(FAIL FILES
  engine/state/board.h "#include \"../flow/duel.h\""
  engine/flow/duel.h "// nothing"
  SHOWS "engine/state/board.h: includes engine/flow/duel.h: engine/ lies above engine/state/")

# Code in a new top-level folder, or at the top, or in data/, fails, and so
# does an include of it.
check_tree(FAIL FILES newthing/helper.cpp "int x = 0"
           SHOWS "newthing/helper.cpp: lies in no folder of the layout")
check_tree(FAIL FILES helper.hpp "int x = 0" SHOWS "helper.hpp: lies in no folder of the layout")
check_tree(FAIL FILES data/cards/table.inc "1, 2, 3" SHOWS "data/cards/table.inc: lies in no folder of the layout")
check_tree(FAIL FILES
  engine/rules.cpp "#include \"newthing/helper.h\""
  newthing/helper.h "// nothing"
  SHOWS "engine/rules.cpp: includes newthing/helper.h, which lies in no folder of the layout")

# Two parts that include each other, directly and through a third.
check_tree(FAIL FILES
  engine/a.h "#include \"engine/b.h\""
  engine/b.hpp "#include \"a.h\""
  engine/b.h "#include \"b.hpp\""
  SHOWS "include circle among engine/a, engine/b")
check_tree(FAIL FILES
  engine/a.cpp "#include <engine/b.h>"
  engine/b.h "#include \"c.h\""
  engine/c.cc "#include \"a.h\""
  engine/c.h "// nothing"
  engine/a.h "// nothing"
  SHOWS "include circle among engine/a, engine/b, engine/c")

check_cases_done("the layout check")
