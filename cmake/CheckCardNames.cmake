# Each card has one name: engine/cards/card_names.h gives each card number
# one name and each name one card number, in number order, and nowhere else
# does a card number stand bare where its name belongs. In the folders that
# hold card rules (engine/, effects/, the simulator sim/, the save data
# shell/save/ and the card tools tools/compile_cards/, tests included): in a
# named constant of any integer type, an enum entry, a table row keyed by it,
# a case label, a test of a card number or a card given to a lookup. In the
# rest of the tree, where small tables of pixels and text ids abound: in a
# u16 constant (the type the code gives a card number), a case label, a test
# of a card number or a card given to a lookup. Code names a card as
# card::kName, and a role name for a card is defined from that name
# (constexpr u16 kWatchedLock = card::kTypeLock). Run as a test:
#   cmake -DROOT=<source folder> -P CheckCardNames.cmake
# cmake/CheckCardNamesTest.cmake feeds it a small tree for every case it
# exists for.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# Constants and enum entries whose value is a card number but who name no
# card, each with what it is: "<file> <name>" and the reason. A listed
# constant that its file no longer holds fails, so that the list stays true.
set(not_cards
  "engine/cards/card_prop.h TEXT_ATTRIBUTE_NAME_BASE"  # the game text before the attribute names
  "engine/cards/card_db_test.cpp kRecords"  # the card indexes of the test's own tables
  "engine/flow/headless.cpp kSpellRowY"  # the height on the board of the spell zones' row
  "engine/flow/net.cpp kLengthSlot"  # where a message's length stands in its buffer
  "engine/state/duel_generator.h kOldDuelVersion"  # duels recorded with this version or less follow the older methods
  "effects/resolve/resolve_ops.h kResolveAfterEvents"  # the resolve step that ends a machine after its events
  "effects/resolve/chain_battle.cpp kModeEffect"  # what a redirecting link turns aside: an effect
  "effects/resolve/chain_battle.cpp kModeAttack"  # what a redirecting link turns aside: an attack
  "sim/duel_sim.h kDealtIndexesEnd"  # the card index after the last one random decks are dealt from
  "sim/card_outcomes.cpp kLookOnly"  # a card flip that only shows the other face
  "sim/card_acts_soak_test.cpp kMoreDuelsPerSilentCard"  # the duels more for a card still silent
  "duel_screen/duel_scene.cpp kOkAnswer"  # the answer an OK message hands the duel
)

include(${CMAKE_CURRENT_LIST_DIR}/SourceTreeFiles.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CardNames.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/CardSlots.cmake)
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

# Everywhere else in the folders of the card rules, tests included, no card
# number stands bare where a name belongs:
# - a named constant of an integer type or auto (u16, int, unsigned, short,
#   long, std::uint16_t, std::size_t ...), however qualified, one or several
#   on a line, = or {} given, its value on the line or the next;
# - an enum entry;
# - a table row keyed by the number ({1091, ...}), a case label, a test of a
#   card number (number == 1091);
# - the card a test's board or card lookup is given: index_of(1091),
#   number_to_index(1091), card_number_to_index(1091), NumberToIndex(1091),
#   row_of(sources, 1091), field_code_of(333), fusion_recipe(14),
#   board.monster(0, 2, 22), .spell(...), .card_link(...), the cards of
#   .hand(0, {...}), .deck, .grave and .extra.
# A u16 constant, the type the code gives a card number, fails on every
# number of the card table; the other forms, where small numbers and round
# amounts stand for much else, on the numbers that are cards far more often
# than anything else: 300 and more, no multiple of 50. A card given to a
# board or a lookup is a card whatever its number. In the rest of the tree
# the u16 constants, case labels, tests of a card number and cards given to
# a lookup are looked at alike; its other constants and its rows are not.
foreach(number ${card_numbers})
  math(EXPR rest "${number} % 50")
  if(number GREATER_EQUAL 300 AND NOT rest EQUAL 0)
    set(is_plain_card_${number} 1)
  endif()
endforeach()
source_tree_files(all ROOT ${ROOT})
list(REMOVE_ITEM all ${card_names_header})
source_code_files(all ${all})
set(rule_folders "^(engine|effects|sim|shell/save|tools/compile_cards)/")
set(rule_files ${all})
list(FILTER rule_files INCLUDE REGEX "${rule_folders}")
set(other_files ${all})
list(FILTER other_files EXCLUDE REGEX "${rule_folders}")
set(files ${rule_files} ${other_files})
# The places of the tree's structs and functions that hold a card.
card_slot_knowledge(${ROOT} ${all})
set(w "${card_names_word}")
use_held_list_characters()
set(declaration "(^|[^A-Za-z0-9_])(((static|inline|extern|constexpr|const)[ \t]+)+)(.*)$")
set(u16_type "^(engine::)?u16[ \t]+")
set(other_type "^((engine::)?(u8|u32|u64|i8|i16|i32|i64)|(std::)?u?int(8|16|32|64)_t|(std::)?size_t|int|auto)[ \t]+")
set(declarator "^[ \t]*(${w})[ \t]*(=[ \t]*|{[ \t]*)([0-9]+)[uUlL]*[ \t]*}?[ \t]*(${semi}.*)?$")
set(enum_entry "^[ \t]*(${w})[ \t]*=[ \t]*([0-9]+)[uUlL]*[ \t]*$")
set(row "(^|[^A-Za-z0-9_>)${close}])[{][ \t]*[0-9]+[uUlL]*[ \t]*[,}]")
set(case_label "(^|[^A-Za-z0-9_])case[ \t]+[0-9]+[uUlL]*[ \t]*:")
set(number_test "(^|[^A-Za-z0-9_])(number|card|num|card_number)[ \t]*[=!]=[ \t]*[0-9]+")
set(card_call "(^|[^A-Za-z0-9_])(index_of|number_to_index|card_number_to_index|NumberToIndex|field_code_of|fusion_recipe|index_of_number)[(][ \t]*[0-9]+[uU]?[ \t]*[)]")
set(row_call "(^|[^A-Za-z0-9_])row_of[(][^,()]*,[ \t]*[0-9]+[uU]?[ \t]*[)]")
set(board_call "[.](monster|spell|card_link)[(][^,()]*,[^,()]*,[ \t]*[0-9]+[uU]?[ \t]*[,)]")
set(board_list "[.](hand|deck|grave|extra)[(][^,()]*,[ \t]*[{][^{}]*[}]")
set(candidates "[={(,][ \t]*[0-9]|=[ \t]*(\n|//|/[*])|case[ \t]*[(0-9]|enum|define|[[]")
# A number as the forms above may write it: decimal or hexadecimal, with a
# suffix, in brackets, or a sum or difference of two.
set(literal "[(]?[ \t]*(0[xX][0-9A-Fa-f]+|[0-9]+)[uUlL]*([ \t]*[-+][ \t]*(0[xX][0-9A-Fa-f]+|[0-9]+)[uUlL]*)?[ \t]*[)]?")
# What gives a card's number: number, card_number, the card number of a
# zone, of an index, of a word (and no count, search or index of one).
set(card_number_expression "^(number|card_number|[A-Za-z0-9_]*_card_number|zone_number|[A-Za-z0-9_]*zone_card_number|[A-Za-z_]*[Ii]ndex_?[Tt]o_?[Nn]umber|card_number_of|number_of|card_word_number|eff_link_number|summoned_number|equip_number|source_number|below_number)$")
# What stands beside a test: a name, a member, a call of no calls inside.
set(operand "[A-Za-z_][A-Za-z0-9_.:>-]*([(][^()]*[)])?")
set(array_declaration "(^|[^A-Za-z0-9_.>])(u8|u16|u32|u64|i8|i16|i32|i64|char|int|unsigned|long|short|bool|auto|float|double|size_t|std::size_t|std::byte|std::u?int[0-9]+_t|u?int[0-9]+_t)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*${held_open}")
# Outside the rule folders a file is read only where one of its forms may stand.
set(other_candidates "u16[ \t]+k|case[ \t]+[0-9]|[=!]=[ \t]*[0-9]|[(][ \t]*[0-9]+[uU]?[ \t]*[)]|,[ \t]*[0-9]+[uU]?[ \t]*[,)]|[(][^,()]*,[ \t]*[{]")
set(unlisted ${not_cards})

# The name a card has, in words.
function(card_named number out)
  if(DEFINED card_name_of_${number})
    set(${out} "card::${card_name_of_${number}} in ${card_names_header}" PARENT_SCOPE)
  else()
    set(${out} "not in card_names.h yet" PARENT_SCOPE)
  endif()
endfunction()

# A named constant or enum entry holding the number: fails unless the list of
# constants that name no card gives it.
macro(check_named_value name number)
  list(FIND not_cards "${file} ${name}" listed)
  if(NOT listed EQUAL -1)
    list(REMOVE_ITEM unlisted "${file} ${name}")
  else()
    card_named(${number} named)
    report("${file}:${declared_at}: ${name} = ${number} is card ${number}: ${named}")
  endif()
endmacro()

foreach(file ${files})
  list(FIND rule_files "${file}" rule_file)
  if(rule_file EQUAL -1)
    set(whole 0)
  else()
    set(whole 1)
  endif()
  # The cards in the places of tables and calls that hold one.
  if(whole)
    card_slots_in(${ROOT} ${file} slots)
    foreach(slot IN LISTS slots)
      string(REPLACE "|" ";" slot "${slot}")
      list(GET slot 0 at)
      list(GET slot 1 number)
      list(GET slot 2 what)
      card_named(${number} named)
      report("${file}:${at}: ${what} is card ${number}: ${named}")
    endforeach()
  endif()
  file(READ ${ROOT}/${file} text)
  if(NOT text MATCHES "${candidates}" OR (NOT whole AND NOT text MATCHES "${other_candidates}"))
    continue()
  endif()
  file_lines(${ROOT}/${file} lines)
  set(line_number 0)
  set(carried "")
  set(in_comment 0)
  set(in_enum 0)
  set(enum_open 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    # The code alone: no strings, characters or comments.
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" line "${line}")
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)'" "''" line "${line}")
    if(NOT in_comment AND NOT line MATCHES "/[*]")
      string(REGEX REPLACE "//.*" "" line "${line}")
      set(code "${line}")
      set(line "")
    else()
      set(code "")
    endif()
    while(NOT line STREQUAL "")
      if(in_comment)
        string(FIND "${line}" "*/" at)
        if(at EQUAL -1)
          set(line "")
        else()
          math(EXPR at "${at} + 2")
          string(SUBSTRING "${line}" ${at} -1 line)
          set(in_comment 0)
        endif()
        continue()
      endif()
      string(FIND "${line}" "/*" at)
      string(FIND "${line}" "//" line_comment)
      if(NOT line_comment EQUAL -1 AND (at EQUAL -1 OR line_comment LESS at))
        string(SUBSTRING "${line}" 0 ${line_comment} before)
        string(APPEND code "${before}")
        set(line "")
      elseif(NOT at EQUAL -1)
        string(SUBSTRING "${line}" 0 ${at} before)
        string(APPEND code "${before} ")
        math(EXPR at "${at} + 2")
        string(SUBSTRING "${line}" ${at} -1 line)
        set(in_comment 1)
      else()
        string(APPEND code "${line}")
        set(line "")
      endif()
    endwhile()
    set(line "${code}")
    if(NOT line MATCHES "[0-9]|enum|=[ \t]*$" AND NOT in_enum AND NOT carried)
      continue()
    endif()

    # Rows, case labels and tests of a card number; a braced value after
    # return is an amount.
    string(REGEX REPLACE "(^|[^A-Za-z0-9_])return[ \t]*[{]" "\\1return (" keyed "${line}")
    foreach(form row case_label number_test)
      if(form STREQUAL "row" AND NOT whole)
        continue()
      endif()
      string(REGEX MATCHALL "${${form}}" hits "${keyed}")
      foreach(one IN LISTS hits)
        string(REGEX MATCH "[0-9]+[uUlL]*[ \t]*[,}:]?$" tail "${one}")
        string(REGEX MATCH "^[0-9]+" number "${tail}")
        if(NOT is_plain_card_${number})
          continue()
        endif()
        card_named(${number} named)
        if(form STREQUAL "row")
          report("${file}:${line_number}: a row keyed by ${number} is card ${number}: ${named}")
        elseif(form STREQUAL "case_label")
          report("${file}:${line_number}: case ${number} is card ${number}: ${named}")
        else()
          report("${file}:${line_number}: a test of ${number} is card ${number}: ${named}")
        endif()
      endforeach()
    endforeach()

    # Tests, declarations, casts and subscripts of the forms the code writes,
    # in hexadecimal, in brackets or as a sum too.
    if(whole)
      set(found_forms)
      # == or != a number that is a card far more often than an amount,
      # whatever stands beside it (sizeof and offsetof aside), and every card
      # number beside a card's number (number, card_number, x.number,
      # zone_card_number(...)).
      string(REGEX MATCHALL "${operand}[ \t]*[=!]=[ \t]*${literal}" hits "${line}")
      string(REGEX MATCHALL "(^|[(,${semi}&|?:][ \t]*)${literal}[ \t]*[=!]=[ \t]*${operand}" reversed "${line}")
      list(TRANSFORM reversed REPLACE "^[(,${semi}&|?:][ \t]*" "")
      string(REGEX MATCHALL "(EXPECT|ASSERT)_(EQ|NE)[(][ \t]*${operand}[ \t]*,[ \t]*${literal}[ \t]*[)]" expected "${line}")
      list(TRANSFORM expected PREPEND "E:")
      foreach(hit IN LISTS hits reversed expected)
        set(only_beside_card 0)
        if(hit MATCHES "^E:")
          set(only_beside_card 1)
        endif()
        string(REGEX REPLACE "^E:(EXPECT|ASSERT)_(EQ|NE)[(]" "" hit "${hit}")
        if(only_beside_card)
          string(REGEX MATCH "^(.*),([^,]*)[)]$" split "${hit}")
        else()
          string(REGEX MATCH "^(.*)[=!]=(.*)$" split "${hit}")
        endif()
        string(STRIP "${CMAKE_MATCH_1}" left)
        string(STRIP "${CMAKE_MATCH_2}" right)
        card_slot_value("${right}" value)
        set(other "${left}")
        if(value STREQUAL "")
          card_slot_value("${left}" value)
          set(other "${right}")
        endif()
        if(value STREQUAL "" OR other MATCHES "^(sizeof|offsetof|alignof)")
          continue()
        endif()
        string(REGEX REPLACE "[(].*$" "" callee "${other}")
        string(REGEX REPLACE "^.*[.:>]" "" callee "${callee}")
        set(beside_card 0)
        if(callee MATCHES "${card_number_expression}")
          set(beside_card 1)
        endif()
        if((beside_card AND is_card_${value}) OR (is_plain_card_${value} AND NOT value_hex AND NOT only_beside_card))
          list(APPEND found_forms "a test of ${value}|${value}")
        endif()
      endforeach()
      # case (1091): and case 0x443:
      string(REGEX MATCHALL "(^|[^A-Za-z0-9_])case[ \t]*${literal}[ \t]*:" hits "${line}")
      foreach(hit IN LISTS hits)
        string(REGEX REPLACE "^.*case[ \t]*|[ \t]*:$" "" hit "${hit}")
        card_slot_value("${hit}" value)
        if(NOT value STREQUAL "" AND is_plain_card_${value} AND (value_hex OR hit MATCHES "[(+-]"))
          list(APPEND found_forms "case ${value}|${value}")
        endif()
      endforeach()
      # A u16 variable, a constant given in brackets, a macro.
      string(REGEX MATCHALL "(^|[^A-Za-z0-9_:])(engine::)?u16[ \t]+${w}[ \t]*(=[ \t]*|[{(][ \t]*)${literal}" hits "${line}")
      string(REGEX MATCHALL "(const|constexpr)[^=(){}]*[ \t]${w}[ \t]*[(][ \t]*${literal}[ \t]*[)]" brackets "${line}")
      string(REGEX MATCHALL "^[ \t]*#[ \t]*define[ \t]+${w}[ \t]+${literal}[ \t]*$" macros "${line}")
      foreach(hit IN LISTS hits brackets macros)
        string(REGEX MATCH "(${w})[ \t]*(=|[{(])[ \t]*([^=]*)$" named "${hit}")
        set(name "${CMAKE_MATCH_1}")
        set(text "${CMAKE_MATCH_3}")
        if(hit MATCHES "define[ \t]+(${w})[ \t]+(.*)$")
          set(name "${CMAKE_MATCH_1}")
          set(text "${CMAKE_MATCH_2}")
        endif()
        string(REGEX REPLACE "[ \t]*[}]$" "" text "${text}")
        card_slot_value("${text}" value)
        if(NOT value STREQUAL "" AND is_plain_card_${value} AND NOT value_hex)
          list(FIND not_cards "${file} ${name}" listed)
          if(listed EQUAL -1)
            list(APPEND found_forms "${name} = ${value}|${value}")
          else()
            list(REMOVE_ITEM unlisted "${file} ${name}")
          endif()
        endif()
      endforeach()
      # u16{1031}, u16(1031), static_cast<u16>(1031); names[1107].
      string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(u16|uint16_t)[ \t]*[{(][ \t]*${literal}[ \t]*[})]" casts "${line}")
      string(REGEX MATCHALL "static_cast<[ \t]*[a-z:]*(u16|uint16_t)[ \t]*>[(][ \t]*${literal}[ \t]*[)]" static_casts "${line}")
      foreach(hit IN LISTS casts static_casts)
        string(REGEX REPLACE "^.*[{(][ \t]*|[ \t]*[})]$" "" hit "${hit}")
        card_slot_value("${hit}" value)
        if(NOT value STREQUAL "" AND is_plain_card_${value} AND NOT value_hex)
          list(APPEND found_forms "u16{${value}}|${value}")
        endif()
      endforeach()
      if(NOT line MATCHES "${array_declaration}")
        string(REGEX MATCHALL "${w}[ \t]*(${close}[ \t]*)?${open}[ \t]*${literal}[ \t]*${close}" hits "${line}")
        foreach(hit IN LISTS hits)
          string(REGEX REPLACE "^.*${open}[ \t]*|[ \t]*${close}$" "" hit "${hit}")
          card_slot_value("${hit}" value)
          if(NOT value STREQUAL "" AND is_plain_card_${value} AND NOT value_hex)
            list(APPEND found_forms "a subscript ${value}|${value}")
          endif()
        endforeach()
      endif()
      list(REMOVE_DUPLICATES found_forms)
      foreach(one IN LISTS found_forms)
        string(REPLACE "|" ";" one "${one}")
        list(GET one 0 what)
        list(GET one 1 number)
        card_named(${number} named)
        report("${file}:${line_number}: ${what} is card ${number}: ${named}")
      endforeach()
    endif()

    # The cards given to a board or a card lookup.
    set(given)
    foreach(form card_call row_call board_call)
      string(REGEX MATCHALL "${${form}}" hits "${line}")
      foreach(one IN LISTS hits)
        string(REGEX MATCH "([0-9]+)[uU]?[ \t]*[,)]$" number "${one}")
        list(APPEND given ${CMAKE_MATCH_1})
      endforeach()
    endforeach()
    string(REGEX MATCHALL "${board_list}" hits "${line}")
    foreach(one IN LISTS hits)
      # The list's elements that are a bare number (not an index or a sum).
      string(REGEX REPLACE "^[^{]*[{]" "" one "${one}")
      string(REGEX REPLACE "[}].*$" "" one "${one}")
      string(REPLACE "," ";" elements "${one}")
      foreach(element IN LISTS elements)
        string(STRIP "${element}" element)
        if(element MATCHES "^([0-9]+)[uU]?$")
          list(APPEND given ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endforeach()
    foreach(number IN LISTS given)
      if(is_card_${number})
        card_named(${number} named)
        report("${file}:${line_number}: the card ${number} given bare is card ${number}: ${named}")
      endif()
    endforeach()

    # Enum entries, from the enum's opening brace to its closing one.
    if(NOT whole)
      # outside the rule folders: no enum entries
    elseif(line MATCHES "(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)")
      set(in_enum 1)
      set(enum_open 0)
      string(REGEX REPLACE "^.*(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)" "" entries "${line}")
    else()
      set(entries "${line}")
    endif()
    if(in_enum AND NOT enum_open)
      string(FIND "${entries}" "{" brace)
      string(FIND "${entries}" "${semi}" ends)
      if(NOT ends EQUAL -1 AND (brace EQUAL -1 OR ends LESS brace))
        set(in_enum 0)  # declared only
      elseif(NOT brace EQUAL -1)
        math(EXPR brace "${brace} + 1")
        string(SUBSTRING "${entries}" ${brace} -1 entries)
        set(enum_open 1)
      endif()
    endif()
    if(in_enum AND enum_open)
      string(FIND "${entries}" "}" brace)
      if(NOT brace EQUAL -1)
        string(SUBSTRING "${entries}" 0 ${brace} entries)
        set(in_enum 0)
      endif()
      set(declared_at ${line_number})
      string(REPLACE "," ";" entries "${entries}")
      foreach(entry IN LISTS entries)
        if(entry MATCHES "${enum_entry}")
          if(is_plain_card_${CMAKE_MATCH_2})
            check_named_value(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
          endif()
        endif()
      endforeach()
    endif()

    # Named constants, whose value may stand on the line after its "=".
    if(carried)
      set(rest "${carried}${line}")
      set(carried "")
    elseif(line MATCHES "${declaration}")
      set(qualifiers "${CMAKE_MATCH_2}")
      set(rest "${CMAKE_MATCH_5}")
      set(declared_at ${line_number})
      if(NOT qualifiers MATCHES "const")
        continue()
      endif()
      # The built-in integer types of several words read as one.
      string(REGEX REPLACE "^((unsigned|signed|short|long|int|char)[ \t]+)+" "int " rest "${rest}")
      if(rest MATCHES "${u16_type}")
        set(card_values is_card)
      elseif(rest MATCHES "${other_type}" AND whole)
        set(card_values is_plain_card)
      else()
        continue()
      endif()
      string(REGEX MATCH "[ \t].*$" rest "${rest}")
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
      if(one MATCHES "${declarator}")
        if(${card_values}_${CMAKE_MATCH_3})
          check_named_value(${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
        endif()
      endif()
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

list(LENGTH rule_files count)
list(LENGTH other_files other_count)
list(LENGTH card_name_entries names)
if(found GREATER 0)
  message(FATAL_ERROR "${found} card number(s) named twice or standing bare: name each card once, in ${card_names_header}, and use that name (a constant or enum entry that is no card goes on the list of constants that name no card, at the top of cmake/CheckCardNames.cmake, with what it is)")
endif()
message(STATUS "${names} card names, each once; ${count} files of the card rules' folders and ${other_count} others name their cards by them")
