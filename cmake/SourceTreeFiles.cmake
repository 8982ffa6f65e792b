# The files of the project's tree that the source checks read.
#   include(SourceTreeFiles.cmake)
#   source_tree_files(<out> ROOT <folder> [HIDDEN_KEPT <folder> ...])
#   source_code_files(<out> <file> ...)
# sets <out> to every file below ROOT (paths relative to it) but those of
# - hidden folders at any depth (version control, editors' and tools'
#   caches), except the top-level ones HIDDEN_KEPT names (.ci/ is the
#   project's own);
# - build folders: the top-level build/, where every preset builds, and any
#   folder holding a configured CMake build (a CMakeCache.txt at its top),
#   wherever it stands. Only the build folder itself is passed over: a stray
#   engine/build/ leaves the rest of engine/ read.
function(source_tree_files out)
  cmake_parse_arguments(S "" "ROOT" "HIDDEN_KEPT" ${ARGN})
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${S_ROOT} ${S_ROOT}/* ${S_ROOT}/.*)
  set(files)
  foreach(entry ${entries})
    if(NOT IS_DIRECTORY ${S_ROOT}/${entry})
      list(APPEND files ${entry})
      continue()
    endif()
    list(FIND S_HIDDEN_KEPT "${entry}" kept)
    if(entry STREQUAL "build" OR (entry MATCHES "^\\." AND kept EQUAL -1))
      continue()
    endif()
    file(GLOB_RECURSE inside LIST_DIRECTORIES false RELATIVE ${S_ROOT} ${S_ROOT}/${entry}/*)
    list(APPEND files ${inside})
  endforeach()
  # Hidden folders below the top.
  list(FILTER files EXCLUDE REGEX "/\\.[^/]*/")
  # Build folders below the top, each by the cache at its top.
  set(builds ${files})
  list(FILTER builds INCLUDE REGEX "(^|/)CMakeCache\\.txt$")
  foreach(cache ${builds})
    get_filename_component(folder ${cache} DIRECTORY)
    if(folder STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" folder "${folder}")
    list(FILTER files EXCLUDE REGEX "^${folder}/")
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# source_code_files(<out> <file> ...) sets <out> to the C and C++ files among
# the files, by their endings in small or capital letters (board.CPP and
# board.H are code too).
function(source_code_files out)
  set(code "\\.(c|cc|cpp|cxx|c\\+\\+|h|hh|hpp|hxx|h\\+\\+|inc|inl|ipp|tcc|tpp)$")
  set(files)
  foreach(file ${ARGN})
    string(TOLOWER "${file}" lower)
    if(lower MATCHES "${code}")
      list(APPEND files ${file})
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
