# The project's code speaks in its own words: no file of the tree (source,
# header, script, build file, data source, document) names the documents the
# game was planned from, in its text or in its name. Run as a test:
#   cmake -DROOT=<source folder> -P CheckWording.cmake
# cmake/CheckWordingTest.cmake feeds it a small tree for every case it exists
# for.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# Every file of the tree, whatever its kind, but those of version control, of
# editors' and tools' hidden folders and of build folders. .ci/ is the
# project's own.
include(${CMAKE_CURRENT_LIST_DIR}/SourceTreeFiles.cmake)
source_tree_files(files ROOT ${ROOT} HIDDEN_KEPT .ci)
# This check and its test hold the words they look for.
list(REMOVE_ITEM files cmake/CheckWording.cmake cmake/CheckWordingTest.cmake)

# Whatever the case or the form, the words of the planning documents (the
# patterns below are the forms): a number with a point after any word for a
# division of a document or its abbreviation, with up to three signs between
# (a point, spaces, a bracket), or after the section sign; the documents'
# word for their divisions after an article or a pronoun, and its
# possessives; their short name as a word or a word of a name (any case, a
# plural, a possessive, a k before or an underscore after) and their long
# name anywhere; and the planning files by name. Words that only
# begin alike (special, specific, specified, timespec, AudioSpec, "Specchio")
# and parts that are no section ("part 10", "struct Part") pass.
# A division word, then up to three characters that are no letter or digit,
# then a number with a point.
# (The one regular expression holds at most nine groups: no group inside.)
set(division "[Pp][Aa][Rr][Tt]|[Pp][Tt]|[Ss][Ee][Cc][Tt][Ii][Oo][Nn]|[Ss][Ee][Cc][Tt]?|[Rr][Uu][Ll][Ee]|[Cc][Hh][Aa][Pp][Tt][Ee][Rr]|[Cc][Hh][Aa][Pp]|[Cc][Ll][Aa][Uu][Ss][Ee]|[Pp][Aa][Rr][Aa][Gg][Rr][Aa][Pp][Hh]|[Pp][Aa][Rr][Aa]")
set(patterns
  "(^|[^A-Za-z])(${division})[Ss]?[^A-Za-z0-9]?[^A-Za-z0-9]?[^A-Za-z0-9]?[0-9]+\\.[0-9]+"
  "§ ?[0-9]+\\.[0-9]"
  "([Tt]he|[Tt]his|[Tt]hat|[Tt]hese|[Tt]hose|[Ee]ach|[Ee]very|[Aa]ny|[Oo]ne|[Oo]ther|[Ii]ts|[Ww]hich|[Pp]er) Parts?([^A-Za-z]|$)"
  "Part's|Parts'"
  "(^|[^A-Za-z])k?[Ss]pecs?([^a-z]|$)"
  "(^|[^A-Za-z])SPECS?([^A-Za-z]|$)"
  "[Ss]pecifications?|SPECIFICATIONS?"
  "[Pp]iece-[0-9]|[Pp]iece ?0[0-9]|overview\\.md")
list(JOIN patterns "|" pattern)
# A quick sieve of a whole file in small letters: what every match holds.
set(sieve "part|pt|sec|rule|chap|clause|para|spec[^it]|specification|§|piece|overview")

set(found 0)
foreach(file ${files})
  if(file MATCHES "${pattern}")
    message("${file}: the file's name")
    math(EXPR found "${found} + 1")
  endif()
  # A file is read line by line only when the sieve holds something back.
  file(READ ${ROOT}/${file} text)
  string(TOLOWER "${text}\n" text)
  if(NOT text MATCHES "${sieve}")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines ENCODING UTF-8 REGEX "${pattern}")
  foreach(line ${lines})
    message("${file}: ${line}")
    math(EXPR found "${found} + 1")
  endforeach()
endforeach()
list(LENGTH files count)
if(found GREATER 0)
  message(FATAL_ERROR "${found} line(s) or name(s) speak of the planning documents instead of the code's own facts")
endif()
message(STATUS "${count} files speak in the code's own words")
