# Every call points down, however it is written: no library calls a function
# or reads a variable that only a library of a folder above it or beside it
# defines. The include check (CheckLayout.cmake) reads the includes; a
# function declared by hand (namespace effects { int resolve(int); } in
# engine/) needs none, and only the libraries' symbols show it. Run as a test
# on the built static libraries:
#   cmake -DNM=<nm> -DLIBRARIES=<folder>=<archive>|... -P CheckLayoutLinks.cmake
# with each library's source folder relative to the top (engine/flow). A
# symbol that no library of the project defines (the standard library's, the
# host's, the global operator new and delete that a library replaces) is not
# looked at; one defined in the library's own folder or below it is fine,
# wherever else it stands too (an inline function, a template).
# cmake/CheckLayoutLinksTest.cmake builds small libraries for every case it
# exists for.
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT LIBRARIES)
  message(FATAL_ERROR "NM and LIBRARIES must be set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Layout.cmake)

# Each library's external symbols: those it defines, and those it uses and
# leaves to others, with the object file that uses them.
string(REPLACE "|" ";" libraries "${LIBRARIES}")
set(errors 0)
set(archives)
foreach(entry ${libraries})
  if(NOT entry MATCHES "^([^=]+)=(.+)$")
    message(FATAL_ERROR "'${entry}' is no <folder>=<archive>")
  endif()
  set(archive "${CMAKE_MATCH_2}")
  folder_of("${CMAKE_MATCH_1}/" folder)
  if(folder STREQUAL "")
    message("${CMAKE_MATCH_1}/: the library ${archive} lies in no folder of the layout")
    math(EXPR errors "${errors} + 1")
    continue()
  endif()
  get_filename_component(name "${archive}" NAME)
  list(APPEND archives "${name}")
  set(folder_of_${name} ${folder})
  execute_process(COMMAND ${NM} -g "${archive}" RESULT_VARIABLE failed OUTPUT_VARIABLE symbols ERROR_VARIABLE why)
  if(failed)
    message(FATAL_ERROR "${NM} cannot read ${archive}: ${why}")
  endif()
  string(REGEX REPLACE "[];[]" "_" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(member "")
  set(used_by_${name})
  foreach(line IN LISTS symbols)
    if(line MATCHES "^(.+):$")
      set(member "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ +U ([^ ]+)$")
      list(APPEND used_by_${name} "${CMAKE_MATCH_1}")
      set(user_${name}_${CMAKE_MATCH_1} "${member}")
    elseif(line MATCHES "^[0-9a-fA-F]* [A-TV-Za-tx-z] ([^ ]+)$")
      # Defined (U undefined, w and v weak and undefined).
      list(APPEND defined_in_${CMAKE_MATCH_1} ${folder})
      if(NOT DEFINED library_of_${CMAKE_MATCH_1}_in_${folder})
        set(library_of_${CMAKE_MATCH_1}_in_${folder} ${name})
      endif()
    endif()
  endforeach()
endforeach()

# A symbol a library leaves to others must be defined in its folder or below.
foreach(name ${archives})
  set(from ${folder_of_${name}})
  set(used ${used_by_${name}})
  if(used)
    list(REMOVE_DUPLICATES used)
  endif()
  foreach(symbol IN LISTS used)
    # The global operator new and delete, which a program may replace, are
    # the standard library's too.
    if(NOT DEFINED defined_in_${symbol} OR symbol MATCHES "^_Z(nw|na|dl|da)")
      continue()
    endif()
    set(below 0)
    set(wrong "")
    foreach(folder ${defined_in_${symbol}})
      if(folder STREQUAL from OR level_of_${folder} GREATER level_of_${from})
        set(below 1)
      elseif(wrong STREQUAL "")
        set(wrong ${folder})
      endif()
    endforeach()
    if(below)
      continue()
    endif()
    set(shown "${symbol}")
    find_program(demangler c++filt)
    if(demangler)
      execute_process(COMMAND ${demangler} "${symbol}" OUTPUT_VARIABLE shown OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(level_of_${wrong} EQUAL level_of_${from})
      set(where "${wrong}/ and ${from}/ stand side by side")
    else()
      set(where "${wrong}/ lies above ${from}/")
    endif()
    message("${from}/ (${name}, ${user_${name}_${symbol}}) calls ${shown}, which only ${wrong}/ defines (${library_of_${symbol}_in_${wrong}}): ${where}")
    math(EXPR errors "${errors} + 1")
  endforeach()
endforeach()

list(LENGTH archives count)
if(errors GREATER 0)
  message(FATAL_ERROR "${errors} call(s) against the layout among ${count} libraries")
endif()
message(STATUS "${count} libraries: every call points down")
