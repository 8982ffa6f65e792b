# Each card has one name: engine/state/card_names.h gives each card number
# one name and each name one card number, in number order, and nowhere else in engine/ and
# effects/ (tests included) does a u16 constant hold a card number as a bare
# integer: code names a card as card::kName, and a role name for a card is
# defined from that name (constexpr u16 kWatchedLock = card::kTypeLock). Run
# as a test:
#   cmake -DROOT=<source folder> -P CheckCardNames.cmake
# cmake/CheckCardNamesTest.cmake feeds it a small tree for every case it
# exists for.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# u16 constants whose value is a card number but who name no card, each with
# what it is: "<file> <name>" and the reason. A listed constant that its
# file no longer holds fails, so that the list stays true.
set(not_cards
  "engine/state/duel_generator.h kOldDuelVersion"  # duels recorded with this version or less follow the older methods
  "effects/resolve/resolve_ops.h kResolveAfterEvents"  # the resolve step that ends a machine after its events
  "effects/resolve/chain_battle.cpp kModeEffect"  # what a redirecting link turns aside: an effect
  "effects/resolve/chain_battle.cpp kModeAttack"  # what a redirecting link turns aside: an attack
)

include(${CMAKE_CURRENT_LIST_DIR}/SourceTreeFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CardNames.cmake)
read_card_numbers(${ROOT})
foreach(number ${card_numbers})
  set(is_card_${number} 1)
endforeach()
read_card_names(${ROOT})

set(found 0)
macro(report text)
  message("${text}")
  math(EXPR found "${found} + 1")
endmacro()

# The header: each number once, each name once, only card numbers, in
# number order.
set(previous 0)
foreach(entry ${card_name_entries})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 line)
  list(GET entry 1 name)
  list(GET entry 2 number)
  set(where "${card_names_header}:${line}")
  if(DEFINED number_seen_${number})
    report("${where}: card ${number} is named twice: ${number_seen_${number}} and ${name} here")
  else()
    set(number_seen_${number} "${name} at line ${line}")
  endif()
  if(DEFINED name_seen_${name})
    report("${where}: ${name} names two cards: ${name_seen_${name}} and ${number} here")
  else()
    set(name_seen_${name} "${number} at line ${line}")
  endif()
  if(NOT is_card_${number})
    report("${where}: ${name} = ${number}: no card has the number ${number} in ${card_names_table}")
  endif()
  if(number LESS previous)
    report("${where}: ${name} = ${number} stands after card ${previous}: the names go in number order")
  endif()
  set(previous ${number})
endforeach()

# Everywhere else in engine/ and effects/: const and constexpr u16
# constants, however qualified, one or several on a line, = or {} given.
source_tree_files(all ROOT ${ROOT})
list(FILTER all INCLUDE REGEX "^(engine|effects)/")
list(REMOVE_ITEM all ${card_names_header})
source_code_files(files ${all})
set(w "${card_names_word}")
set(semi "${card_names_semicolon}")
set(declaration "(^|[^A-Za-z0-9_])(((static|inline|extern|constexpr|const)[ \t]+)+)(engine::)?u16[ \t]+(.*)$")
set(declarator "^[ \t]*(${w})[ \t]*(=[ \t]*|{[ \t]*)([0-9]+)[uU]?[ \t]*}?[ \t]*(${semi}.*)?$")
set(unlisted ${not_cards})
foreach(file ${files})
  file(READ ${ROOT}/${file} text)
  if(NOT text MATCHES "u16[ \t]+${w}[ \t]*[={]")
    continue()
  endif()
  file_lines(${ROOT}/${file} lines)
  set(line_number 0)
  set(carried "")
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(REGEX REPLACE "//.*" "" line "${line}")
    # A constant whose value stands on the line after its "=".
    if(carried)
      set(rest "${carried}${line}")
      set(carried "")
    elseif(line MATCHES "${declaration}")
      set(qualifiers "${CMAKE_MATCH_2}")
      set(rest "${CMAKE_MATCH_6}")
      set(declared_at ${line_number})
      if(NOT qualifiers MATCHES "const")
        continue()
      endif()
      if(rest MATCHES "=[ \t]*$")
        set(carried "${rest}")
        continue()
      endif()
    else()
      continue()
    endif()
    # Commas inside calls part no declarators: calls go, and a call left open
    # ends the line.
    set(before "")
    while(NOT rest STREQUAL before)
      set(before "${rest}")
      string(REGEX REPLACE "\\([^()]*\\)" "" rest "${rest}")
    endwhile()
    string(REGEX REPLACE "\\(.*" "" rest "${rest}")
    string(REPLACE "," ";" declarators "${rest}")
    foreach(one IN LISTS declarators)
      if(NOT one MATCHES "${declarator}")
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      set(number ${CMAKE_MATCH_3})
      if(NOT is_card_${number})
        continue()
      endif()
      list(FIND not_cards "${file} ${name}" listed)
      if(NOT listed EQUAL -1)
        list(REMOVE_ITEM unlisted "${file} ${name}")
        continue()
      endif()
      if(DEFINED card_name_of_${number})
        set(named "card::${card_name_of_${number}} in ${card_names_header}")
      else()
        set(named "not in card_names.h yet")
      endif()
      report("${file}:${declared_at}: ${name} = ${number} is card ${number}: ${named}")
    endforeach()
  endforeach()
endforeach()

# A constant listed as no card that its file no longer holds.
foreach(entry ${unlisted})
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 name)
  if(EXISTS ${ROOT}/${file})
    report("${file}: holds no ${name} any more: take it off the list of constants that name no card")
  endif()
endforeach()

list(LENGTH files count)
list(LENGTH card_name_entries names)
if(found GREATER 0)
  message(FATAL_ERROR "${found} card number(s) named twice or held in a bare constant: name each card once, in ${card_names_header}, and use that name (a u16 constant that is no card goes on the list of constants that name no card, at the top of cmake/CheckCardNames.cmake, with what it is)")
endif()
message(STATUS "${names} card names, each once; ${count} files of engine/ and effects/ name their cards by them")
