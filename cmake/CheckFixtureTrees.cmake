# Small trees fed to a check of the sources, for the checks' own tests:
#   include(CheckFixtureTrees.cmake) with CHECK (the check's script) and WORK
#   (a scratch folder, emptied case by case) set, then check_tree(...) per
#   case and check_cases_done(NAME) at the end.
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "CHECK and WORK must be set")
endif()

set(failures 0)
set(case_number 0)

# check_tree(PASS|FAIL FILES path text [path text ...] [SHOWS text]): a tree
# of the files (each a path below the root and its text, neither empty nor
# holding a semicolon, which the argument list would lose or split: a text
# writes one as $<SEMICOLON>) whose check must pass, or fail naming SHOWS in
# its report.
# begin_case(), in a function of a case: the case's number and its emptied
# folder in number and root, and the count of cases (case_number) raised in
# the function's caller.
macro(begin_case)
  math(EXPR number "${case_number} + 1")
  set(case_number ${number} PARENT_SCOPE)
  set(root ${WORK}/case_${number})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
endmacro()

function(check_tree expected)
  cmake_parse_arguments(C "" "SHOWS" "FILES" ${ARGN})
  begin_case()
  set(names)
  while(C_FILES)
    list(POP_FRONT C_FILES path text)
    string(REPLACE "$<SEMICOLON>" ";" text "${text}")
    file(WRITE ${root}/${path} "${text}\n")
    list(APPEND names ${path})
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  check_outcome("${expected}" "${C_SHOWS}" "${number} (${names})")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# check_outcome(PASS|FAIL SHOWS LABEL), in a function that ran the check into
# result and out: counts the case in failures (of that function's scope)
# when the check passed where it should fail, failed where it should pass,
# or failed without naming SHOWS.
macro(check_outcome expected shows label)
  set(wrong "")
  if("${expected}" STREQUAL "PASS" AND NOT result EQUAL 0)
    set(wrong "failed where it should pass")
  elseif("${expected}" STREQUAL "FAIL" AND result EQUAL 0)
    set(wrong "passed where it should fail")
  elseif("${expected}" STREQUAL "FAIL" AND NOT "${shows}" STREQUAL "")
    string(FIND "${out}" "${shows}" at)
    if(at EQUAL -1)
      set(wrong "failed without naming '${shows}'")
    endif()
  endif()
  if(wrong)
    message("case ${label}: ${wrong}:\n${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

# check_cases_done(NAME): fails when a case went wrong.
function(check_cases_done name)
  if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of ${case_number} cases went wrong")
  endif()
  message(STATUS "${case_number} cases: ${name} fails where it should and passes where it should")
endfunction()
