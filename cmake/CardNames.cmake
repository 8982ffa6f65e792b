# The card facts the card-name check and the card finder read:
#   include(CardNames.cmake)
#   read_card_numbers(<root>)  the card set, data/cards/cards.tsv
#   read_card_names(<root>)    the one name of each card, engine/cards/card_names.h
#   file_lines(<path> <out>)   a file's lines, one list item each
#   line_text(<var>)           one of those lines as the file holds it
# A line of file_lines keeps its place in the list (empty lines included), so
# that its position is its line number less one; its semicolons and square
# brackets are held as other characters, which would split or join list
# items (SourceCode.cmake's held_semicolon, held_open, held_close), and
# line_text gives them back.
include(${CMAKE_CURRENT_LIST_DIR}/SourceCode.cmake)
set(card_names_header engine/cards/card_names.h)
set(card_names_table data/cards/cards.tsv)
set(card_names_word "[A-Za-z_][A-Za-z0-9_]*")
# The files whose aliases of a card name stand for it in the whole tree.
set(card_names_header_files "\\.(h|hh|hpp|hxx|inc|inl)$")

function(file_lines path out)
  file(READ ${path} text)
  hold_list_characters(text)
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

macro(line_text var)
  give_back_list_characters(${var})
endmacro()

# Sets card_numbers (every card number, in the table's order) and, for each
# number n, card_row_<n>: the row's columns from "index" to "text" as a list
# (the text as line_text gives it back).
macro(read_card_numbers root)
  if(NOT EXISTS ${root}/${card_names_table})
    message(FATAL_ERROR "${card_names_table}: not found below ${root}")
  endif()
  file_lines(${root}/${card_names_table} _card_rows)
  set(card_numbers)
  foreach(_row IN LISTS _card_rows)
    if(_row MATCHES "^[0-9]+\t([0-9]+)\t")
      set(_number ${CMAKE_MATCH_1})
      list(APPEND card_numbers ${_number})
      string(REPLACE "\t" ";" card_row_${_number} "${_row}")
    endif()
  endforeach()
endmacro()

# Sets card_name_entries, one "line number|name|card number" per name the
# header gives (none when there is no header), and for each of them
# card_name_of_<number> and card_number_of_<name> (the first, where one is
# given twice).
macro(read_card_names root)
  set(card_name_entries)
  if(EXISTS ${root}/${card_names_header})
    file_lines(${root}/${card_names_header} _name_lines)
    set(_line_number 0)
    foreach(_line IN LISTS _name_lines)
      math(EXPR _line_number "${_line_number} + 1")
      if(_line MATCHES "CardNumber[ \t]+(k[A-Za-z0-9_]*)[ \t]*{[ \t]*([0-9]+)[ \t]*}[ \t]*${held_semicolon}")
        list(APPEND card_name_entries "${_line_number}|${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
        if(NOT DEFINED card_name_of_${CMAKE_MATCH_2})
          set(card_name_of_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
        endif()
        if(NOT DEFINED card_number_of_${CMAKE_MATCH_1})
          set(card_number_of_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
        endif()
      endif()
    endforeach()
  endif()
endmacro()
