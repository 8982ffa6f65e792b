# Every include points down: a folder includes only itself and the folders
# below it, and no two files of the project include each other, directly or
# through others. Run as a test:
#   cmake -DROOT=<source folder> -P CheckLayout.cmake
# cmake/CheckLayoutTest.cmake feeds it a small tree for every case it exists
# for.
#
# Every C and C++ file of the tree counts (.cpp, .cc, .h, .hpp, .inc ..., in
# small or capital letters), wherever it lies but in hidden and build folders,
# and so does every include of a project file, written with quotes or angle
# brackets, as #include or #include_next, as a path from the top folder or
# from the file's own (../ included), or through a macro the tree defines,
# with comments and line continuations anywhere in it. Code in a folder that
# the layout does not list (a new top-level folder, data/) fails: a new folder
# takes its row there.
#
# The folders and their order from the top down: cmake/Layout.cmake.
cmake_minimum_required(VERSION 3.25)
# Circles that stand today, each a group of parts that reach each other (the
# parts in alphabetical order): none. They are reported on every run; a circle
# not listed fails, and so does a listed one that is gone, so that the list
# only shrinks.
set(known_circles)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
get_filename_component(ROOT ${ROOT} ABSOLUTE)

include(${CMAKE_CURRENT_LIST_DIR}/Layout.cmake)

# Every code file of the tree, but those of hidden and build folders, whose
# generated files are not the project's sources.
include(${CMAKE_CURRENT_LIST_DIR}/SourceTreeFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceCode.cmake)
source_tree_files(all ROOT ${ROOT})
source_code_files(files ${all})

# The preprocessor's lines of each file as the compiler reads them: joined
# where a line ends in a backslash, without comments (one may stand before
# the "#", between it and the word, or before the path), "#" also written as
# "%:". Sets directives_<file> to its lines that are a #define or an include.
set(space "[ \t]*")
set(directive "(^|\n)${space}(#|%:)${space}(include|include_next|define)[^\n]*")
foreach(file ${files})
  file(READ ${ROOT}/${file} text)
  if(NOT text MATCHES "include|define|\\\\\r?\n")
    continue()
  endif()
  if(text MATCHES "/[*]|\\\\\r?\n|%:")
    code_text("${text}" text KEEP_STRINGS)
  endif()
  # Semicolons and brackets would split or join the list's items.
  string(REGEX REPLACE "[];[]" " " text "${text}")
  string(REGEX MATCHALL "${directive}" lines "${text}")
  set(directives_${file})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n?${space}(#|%:)${space}" "#" line "${line}")
    list(APPEND directives_${file} "${line}")
  endforeach()
endforeach()

# An include written with a macro names the header its definition holds. The
# macros the tree defines as a header name are followed like any include; a
# macro the tree does not define comes from a host library's headers, which
# only platform/os/ (the one door to the host) includes.
set(macros)
foreach(file ${files})
  foreach(line IN LISTS directives_${file})
    if(line MATCHES "^#define[ \t]+([A-Za-z_][A-Za-z_0-9]*)[ \t]+(\"[^\"]+\"|<[^>]+>)")
      list(APPEND macros ${CMAKE_MATCH_1})
      set(macro_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endforeach()
set(host_door "platform/os")

set(errors 0)
set(parts)
foreach(file ${files})
  folder_of(${file} from)
  if(from STREQUAL "")
    message("${file}: lies in no folder of the layout (a new folder takes its row in cmake/Layout.cmake)")
    math(EXPR errors "${errors} + 1")
    continue()
  endif()
  string(REGEX REPLACE "\\.[^./]+$" "" part "${file}")
  list(APPEND parts ${part})
  get_filename_component(dir ${file} DIRECTORY)
  foreach(line IN LISTS directives_${file})
    # #include and #include_next alike; a macro stands for its header name.
    if(line MATCHES "^#define")
      continue()
    endif()
    if(line MATCHES "^#include(_next)?[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
      set(macro ${CMAKE_MATCH_2})
      if(DEFINED macro_${macro})
        set(line "#include ${macro_${macro}}")
      elseif(NOT from STREQUAL "${host_door}")
        message("${file}: includes through ${macro}, a macro the tree does not define (only ${host_door}/ includes a host library's headers)")
        math(EXPR errors "${errors} + 1")
        continue()
      else()
        continue()
      endif()
    endif()
    if(NOT line MATCHES "^#include(_next)?[ \t]*(\"([^\"]+)\"|<([^>]+)>)")
      continue()
    endif()
    # As the compiler finds it: a name in quotes beside the file, else from
    # the top folder; a name in angle brackets from the top folder (names
    # found nowhere in the tree are the system's, and generated headers, found
    # in the build folder, are left out).
    set(quoted "${CMAKE_MATCH_3}")
    set(bracketed "${CMAKE_MATCH_4}")
    if(NOT quoted STREQUAL "")
      set(candidates ${ROOT}/${dir}/${quoted} ${ROOT}/${quoted})
    else()
      set(candidates ${ROOT}/${bracketed})
    endif()
    set(target "")
    foreach(candidate ${candidates})
      get_filename_component(path ${candidate} ABSOLUTE)
      if(EXISTS ${path} AND NOT IS_DIRECTORY ${path})
        file(RELATIVE_PATH target ${ROOT} ${path})
        break()
      endif()
    endforeach()
    if(target STREQUAL "")
      continue()
    endif()
    folder_of(${target} to)
    if(to STREQUAL "")
      message("${file}: includes ${target}, which lies in no folder of the layout")
      math(EXPR errors "${errors} + 1")
    elseif(NOT to STREQUAL from AND NOT level_of_${to} GREATER level_of_${from})
      if(level_of_${to} EQUAL level_of_${from})
        message("${file}: includes ${target}: ${from}/ and ${to}/ stand side by side")
      else()
        message("${file}: includes ${target}: ${to}/ lies above ${from}/")
      endif()
      math(EXPR errors "${errors} + 1")
    endif()
    string(REGEX REPLACE "\\.[^./]+$" "" target_part "${target}")
    if(NOT target_part STREQUAL part)
      list(APPEND out_${part} ${target_part})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES parts)

# Circles: the parts that reach each other through their includes, found by
# two walks (the first orders the parts by when their walk ended, the second
# walks the includes backwards in the reverse of that order; each of its
# walks gathers one group that includes round in a circle).
foreach(part ${parts})
  if(out_${part})
    list(REMOVE_DUPLICATES out_${part})
  endif()
  foreach(target ${out_${part}})
    list(APPEND in_${target} ${part})
  endforeach()
endforeach()

set(finished)
foreach(root ${parts})
  if(seen_${root})
    continue()
  endif()
  set(seen_${root} TRUE)
  set(next_${root} 0)
  set(stack ${root})
  while(stack)
    list(GET stack -1 part)
    list(LENGTH out_${part} count)
    if(next_${part} LESS count)
      list(GET out_${part} ${next_${part}} target)
      math(EXPR next_${part} "${next_${part}} + 1")
      if(NOT seen_${target})
        set(seen_${target} TRUE)
        set(next_${target} 0)
        list(APPEND stack ${target})
      endif()
    else()
      list(POP_BACK stack)
      list(APPEND finished ${part})
    endif()
  endwhile()
endforeach()

list(REVERSE finished)
foreach(root ${finished})
  if(group_of_${root})
    continue()
  endif()
  set(group_of_${root} ${root})
  set(group ${root})
  set(stack ${root})
  while(stack)
    list(POP_BACK stack part)
    foreach(source ${in_${part}})
      if(NOT group_of_${source})
        set(group_of_${source} ${root})
        list(APPEND group ${source})
        list(APPEND stack ${source})
      endif()
    endforeach()
  endwhile()
  list(LENGTH group size)
  if(size GREATER 1)
    list(SORT group)
    list(JOIN group ", " text)
    list(FIND known_circles "${text}" known)
    if(known EQUAL -1)
      message("include circle among ${text}")
      math(EXPR errors "${errors} + 1")
    else()
      list(REMOVE_AT known_circles ${known})
      message("known include circle among ${text}")
    endif()
  endif()
endforeach()
foreach(text ${known_circles})
  message("no longer a circle (take it off the list of known circles): ${text}")
  math(EXPR errors "${errors} + 1")
endforeach()

list(LENGTH files file_count)
if(errors GREATER 0)
  message(FATAL_ERROR "${errors} include(s) against the layout among ${file_count} files")
endif()
message(STATUS "${file_count} files: every include points down, no include circle but the known ones")
