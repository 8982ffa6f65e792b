# Each card has one name, and a number becomes a card only where numbers come
# in. engine/cards/card_names.h gives each card number one name and each name
# one card number of data/cards/cards.tsv, in number order. A card number is a
# type of its own (engine::CardNumber, engine/cards/card_number.h) that no
# integer converts to, so the compiler refuses a bare number where a card
# belongs (cmake/CardNumberFormsTest.cmake shows it). What the compiler lets
# through is a conversion written out, and this check keeps every one in the
# places that read numbers from outside, each named below with what it reads:
# - card_number_from(...), a cast to the type, the type's braces or
#   parentheses around a value, a card declared with a value in braces
#   (CardNumber card{1091}, which the language takes from any integer), an
#   alias of the type (which would hide the others from this check); a copy
#   of a card is written with "=";
# - test_card_number(...), the tests' own conversion, in tests only;
# - a card's number read as an integer to name a card, which the compiler
#   sees as integers: a switch over card_number_value(...) (switch over the
#   card, its case labels card::kName), the number tested for equality with
#   anything but 0 (card_number_value(n) == 1091, == kToll: compare the
#   cards), or bounded by a bare number (card_number_value(n) >= 1091: bound
#   it by a name that says what the bound is);
# - the type of CardNumber's case labels (CardNumber::CaseLabel), which
#   stands for a card nowhere but in the type's header.
# Run as a test:
#   cmake -DROOT=<source folder> -P CheckCardNames.cmake
# cmake/CheckCardNamesTest.cmake feeds it a small tree for every case it
# exists for.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# The places where a number becomes a card, each with what it reads. A
# listed place that converts nothing any more fails, so that the list stays
# true.
set(converting_places
  "engine/cards/card_number.h"  # the type and its one conversion
  "engine/cards/card_names.h"  # the card names
  "engine/cards/card_db.cpp"  # the card tables, read from their files
  "engine/state/card_db_lookup.cpp"  # the card tables, as the duel reads them
  "engine/state/record_numbers.h"  # the duel records' words: events (replays, LAN frames), requests, dialogs
  "shell/save/deck_file.cpp"  # deck files
  "tools/duel_sim/main.cpp"  # the card a duel_sim command line names
  "tools/gen_assets/cpu_decks.cpp"  # the CPU decks' recipes
  "tools/lessons/lesson_script.cpp"  # the lessons' scripts
)
# The tests, where test_card_number stands: test and fixture files, fakes,
# benchmarks, fuzz targets and the folders of test helpers.
set(test_files "(^|/)(fake|fuzz|testing)/|(^|/)bench/|(^|/|_)(test|tests|fixture|bench)(_[^/]*)?\\.[a-z]+$|(^|/)fake_[^/]*$")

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

# The conversions, each form with what the report says of it. A form whose
# value may begin on the next line is matched on the line and the next one
# joined, and counted on the line it begins on.
use_held_list_characters()
set(type "(engine::)?CardNumber")
set(s "[ \t]*")
set(convert_call "(^|[^A-Za-z0-9_])card_number_from${s}[(]")
set(test_call "(^|[^A-Za-z0-9_])test_card_number${s}[(]")
set(cast "(^|[^A-Za-z0-9_])((static|reinterpret|const)_cast|(std::)?bit_cast)${s}<[^<>]*CardNumber[ \t*&]*>")
set(braces "(^|[^A-Za-z0-9_:])${type}(${s}|[ \t]+[A-Za-z_][A-Za-z0-9_]*${s})[{]${s}[^} \t]")
set(parentheses "(^|[^A-Za-z0-9_:])${type}${s}[(]${s}[^)*& \t]")
set(c_cast "[(]${s}(const${s})?${type}${s}[)]${s}[A-Za-z0-9_(]")
set(alias "(^|[^A-Za-z0-9_])(using${s}[A-Za-z_][A-Za-z0-9_]*${s}=${s}(const[ \t]+)?${type}${s}(${semi}|$)|typedef[^${semi}]*CardNumber)")
set(case_label "CardNumber${s}::${s}CaseLabel")
# A card's number: the call and its argument; a bare number other than 0.
set(value "(^|[^A-Za-z0-9_:])(engine::)?card_number_value${s}[(][^()]*([(][^()]*[)][^()]*)*[)]")
set(value_on_right "(^|[^A-Za-z0-9_:])(engine::)?card_number_value${s}[(]")
set(bare "[1-9][0-9]*[uUlL]*")
set(bare_on_left "(^|[^A-Za-z0-9_.])${bare}")
set(value_equality "${value}${s}[=!]=${s}${bare}|${bare_on_left}${s}[=!]=${s}${value_on_right}")
set(any_equality "${value}${s}[=!]=${s}([^0 \t]|0[A-Za-z0-9_.'])|([^0 \t=!<>]|[A-Za-z0-9_.]0)${s}[=!]=${s}${value_on_right}")
set(value_bound "${value}${s}[<>]=?${s}${bare}|${bare_on_left}${s}[<>]=?${s}${value_on_right}")
set(switch "(^|[^A-Za-z0-9_])switch${s}[(]")
set(value_switch "${switch}[^{]*card_number_value${s}[(]")
set(candidates "card_number_from|test_card_number|CardNumber|card_number_value")

source_tree_files(all ROOT ${ROOT})
source_code_files(files ${all})
list(REMOVE_ITEM files ${card_names_header} engine/cards/card_number.h)
set(unused_places ${converting_places})
list(REMOVE_ITEM unused_places ${card_names_header} engine/cards/card_number.h)
set(read 0)
foreach(file ${files})
  file(READ ${ROOT}/${file} text)
  if(NOT text MATCHES "${candidates}")
    continue()
  endif()
  math(EXPR read "${read} + 1")
  list(FIND converting_places "${file}" place)
  set(test 0)
  if(file MATCHES "${test_files}")
    set(test 1)
  endif()
  # The code alone, each line in its place: no comments, strings or characters.
  code_text("${text}" code KEEP_LINES)
  hold_list_characters(code)
  string(REPLACE "\n" ";" lines "${code}")
  list(LENGTH lines count)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(NOT line MATCHES "${candidates}|typedef|switch")
      continue()
    endif()
    set(joined "${line}")
    if(line_number LESS count)
      list(GET lines ${line_number} next)
      string(APPEND joined " ${next}")
    endif()
    set(where "${file}:${line_number}")
    set(conversion "")
    if(line MATCHES "${convert_call}")
      set(conversion "card_number_from")
    elseif(line MATCHES "${cast}")
      set(conversion "a cast to CardNumber")
    elseif(line MATCHES "CardNumber" AND joined MATCHES "${braces}")
      set(conversion "a value in CardNumber's braces")
    elseif(line MATCHES "CardNumber${s}[(]" AND joined MATCHES "${parentheses}")
      set(conversion "a value in CardNumber's parentheses")
    elseif(line MATCHES "${c_cast}")
      set(conversion "a cast to CardNumber")
    elseif(line MATCHES "${alias}")
      set(conversion "an alias of CardNumber")
    elseif(line MATCHES "${case_label}")
      set(conversion "CardNumber's case label type")
    endif()
    if(conversion)
      if(place EQUAL -1)
        report("${where}: ${conversion}: a number becomes a card only where numbers come in (the places listed in cmake/CheckCardNames.cmake); name the card as card::kName")
      else()
        list(REMOVE_ITEM unused_places "${file}")
      endif()
    endif()
    if(line MATCHES "${test_call}" AND NOT test)
      report("${where}: test_card_number outside the tests: name the card as card::kName")
    endif()
    if(line MATCHES "${value_equality}")
      report("${where}: a card's number tested against a bare number: compare the card with card::kName")
    elseif(line MATCHES "${any_equality}")
      report("${where}: a card's number tested for equality: compare the cards (card::kName for a card the rules name)")
    endif()
    if(line MATCHES "${value_bound}")
      report("${where}: a card's number bounded by a bare number: compare the cards with card::kName, or bound the number by a name that says what the bound is")
    endif()
    if(line MATCHES "${switch}" AND joined MATCHES "${value_switch}")
      report("${where}: a switch over a card's number: switch over the card, with card::kName in its case labels")
    endif()
  endforeach()
endforeach()

foreach(file ${unused_places})
  if(NOT EXISTS ${ROOT}/${file})
    continue()
  endif()
  report("${file}: turns no number into a card any more: take it off the list of converting places")
endforeach()

list(LENGTH card_name_entries names)
if(found GREATER 0)
  message(FATAL_ERROR "${found} problem(s) with the card names or a number turned into a card")
endif()
message(STATUS "${names} card names, each once; of ${read} files that name cards, only the places listed turn numbers into cards")
