# cmake -DFILE=<program> -DFORBIDDEN=<regex> -P check_linked_libraries.cmake
# Fails when the program names a shared library matching FORBIDDEN among the
# libraries it needs.
execute_process(COMMAND readelf -d ${FILE} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the dynamic section of ${FILE}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
foreach(line ${needed})
  if(line MATCHES "${FORBIDDEN}")
    message(FATAL_ERROR "${FILE} links ${line}")
  endif()
endforeach()
list(LENGTH needed count)
message(STATUS "${FILE}: ${count} shared libraries, none matching ${FORBIDDEN}")
