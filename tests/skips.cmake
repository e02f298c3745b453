# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): prints each test
# that was skipped with its reason, as the test gave it, so that a run shows
# why and how to enable it without -V. Reads the log of the run ctest just
# made.
#
#   cmake -DBUILD=build/release -P skips.cmake
cmake_minimum_required(VERSION 3.25)

# ctest writes the log under a temporary name until it is done.
set(log "${BUILD}/Testing/Temporary/LastTest.log.tmp")
if(NOT EXISTS "${log}")
  set(log "${BUILD}/Testing/Temporary/LastTest.log")
endif()
if(NOT EXISTS "${log}")
  return()
endif()
file(STRINGS "${log}" lines)
set(name "")
set(reason "")
set(next_is_reason OFF)
set(skipped "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Testing: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    set(reason "")
  elseif(next_is_reason)
    # GoogleTest writes the message of GTEST_SKIP() under "FILE:LINE: Skipped".
    set(reason "${line}")
    set(next_is_reason OFF)
  elseif(line MATCHES ": Skipped$")
    set(next_is_reason ON)
  elseif(line MATCHES "(^|-- )skipped: (.*)$")
    set(reason "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^Skip regular expression found")
    if(reason STREQUAL "")
      set(reason "no reason given")
    endif()
    string(APPEND skipped "  ${name}: ${reason}\n")
  endif()
endforeach()
if(skipped)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "Skipped tests, with why and how to run them:\n${skipped}")
endif()
