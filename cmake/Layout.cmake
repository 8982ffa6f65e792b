# The layout of the tree: its folders from the top down, for the layout
# checks of the includes (CheckLayout.cmake) and of the links between the
# libraries (CheckLayoutLinks.cmake):
#   include(Layout.cmake)
#   folder_of(<path> <out>)  the folder of the list a path belongs to, or ""
#   level_of_<folder>        its row, 0 at the top
#
# The folders from the top down. Folders on one line stand side by side and
# include none of each other. A file belongs to the longest folder of the list
# its path starts with; a header and the source file of the same name are one
# part when the circles are looked for (x.h and x.cpp).
set(levels
  "bench"                 # benchmarks
  "tools"                 # build tools and check programs
  "game"                  # the game object, the scene factory, main.cpp, the screens that tie the others together
  "lan"                   # LAN duels; its connect screen builds the duel's setup through duel_screen/
  "deck duel_screen"      # the screens of their subsystems
  "card_view sim"         # card views both screens draw; whole duels headless for the tests and tools
  "shell"                 # the library every screen links, the save data
  "display"               # display, pictures, text
  "effects"               # per-card rules and the CPU
  "engine"                # the duel engine: its flow and the board actions, which call each other
  "engine/state"          # the duel's state records
  "engine/cards"          # the card database and the cards' names
  "blit"                  # pixel formats and blitters
  "platform"              # application, files, layout scripts, input, audio
  "platform/os")          # the only door to the host
set(folders)
set(level 0)
foreach(line ${levels})
  string(REPLACE " " ";" line "${line}")
  foreach(folder ${line})
    list(APPEND folders ${folder})
    set(level_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()
# Longer folders first, so that platform/os wins over platform.
list(SORT folders ORDER DESCENDING)

function(folder_of path out)
  foreach(folder ${folders})
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0)
      set(${out} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

