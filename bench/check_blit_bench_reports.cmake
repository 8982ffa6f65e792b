# blit_bench takes the report flags of the benchmark library: a few rows
# (a clear and its memset reference) run with each, and every run must end
# well, a json report must stay whole json (the goal table goes to standard
# error then) and a console report must end with the goal table. Run as a
# test:
#   cmake -DBENCH=<blit_bench> -P check_blit_bench_reports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT BENCH)
  message(FATAL_ERROR "BENCH is not set")
endif()

set(rows "--benchmark_filter=^(memset|clear)/RGB565$" --benchmark_min_time=0.01)
set(failures 0)

# report(FORMAT console|json FLAGS ...): runs the rows with the flags.
function(report format)
  execute_process(COMMAND ${BENCH} ${rows} --benchmark_format=${format} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(wrong "")
  if(NOT result EQUAL 0)
    set(wrong "ended with ${result}")
  elseif(format STREQUAL "json")
    string(JSON reported ERROR_VARIABLE bad LENGTH "${out}" benchmarks)
    if(bad)
      set(wrong "wrote no whole json (${bad})")
    elseif(reported EQUAL 0)
      set(wrong "reported no rows")
    elseif(NOT err MATCHES "operations within their goals")
      set(wrong "printed no goal table on standard error")
    endif()
  elseif(NOT out MATCHES "\nclear/RGB565 +memset/RGB565 " OR NOT out MATCHES "of 1 operations within their goals")
    set(wrong "printed no goal table with the clear's row")
  endif()
  if(wrong)
    message("--benchmark_format=${format} ${ARGN}: ${wrong}\n${out}\n${err}")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

foreach(format console json)
  report(${format})
  report(${format} --benchmark_repetitions=2)
  report(${format} --benchmark_repetitions=2 --benchmark_report_aggregates_only=true)
  report(${format} --benchmark_repetitions=2 --benchmark_display_aggregates_only=true)
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} of 8 runs went wrong")
endif()
message(STATUS "blit_bench ran with every report flag")
