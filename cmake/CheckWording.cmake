# The project's code speaks in its own words: no source file, script or build
# file names the documents the game was planned from. Run as a test:
#   cmake -DROOT=<source folder> -P CheckWording.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(dirs bench blit card_view cmake data deck display duel_screen effects engine game lan platform scripts shell sim tools)
set(globs)
foreach(dir ${dirs})
  list(APPEND globs ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cmake ${ROOT}/${dir}/CMakeLists.txt
       ${ROOT}/${dir}/*.sh ${ROOT}/${dir}/*.py)
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${globs})
file(GLOB scripts LIST_DIRECTORIES false ${ROOT}/scripts/*)
list(APPEND files ${ROOT}/CMakeLists.txt ${scripts})
list(REMOVE_ITEM files ${CMAKE_CURRENT_LIST_FILE})

# Numbered sections, "the Part" and its possessive, the planning files.
set(pattern "Part [0-9]+\\.[0-9]+|[Tt]he Parts?[^a-zA-Z]|Part's|piece-0[0-9]|[Ss]pecification")
set(found 0)
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "${pattern}")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${ROOT} ${file})
    message("${name}: ${line}")
    math(EXPR found "${found} + 1")
  endforeach()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} line(s) speak of the planning documents instead of the code's own facts")
endif()
