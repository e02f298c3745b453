# The man page renders without a single warning: through man -l when man-db
# is there, else straight through groff. When neither is installed it prints
# "skipped:", which the test takes as a skip, or fails with REQUIRED set (CI
# sets it, so that a missing renderer cannot pass unnoticed).
#
#   cmake -DPAGE=man/asm.1 [-DREQUIRED=ON] -P man.cmake
cmake_minimum_required(VERSION 3.25)

find_program(MAN man)
find_program(GROFF groff)
if(MAN)
  set(render ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8 ${MAN} --warnings -l ${PAGE})
elseif(GROFF)
  set(render ${GROFF} -man -ww -Tutf8 ${PAGE})
elseif(REQUIRED)
  message(FATAL_ERROR "no man page renderer (man or groff), and the check is required")
else()
  message(STATUS "skipped: no man page renderer; install man-db or groff-base (scripts/setup test)")
  return()
endif()
execute_process(COMMAND ${render} RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  list(JOIN render " " shown)
  message(FATAL_ERROR "${shown} failed (${rc}):\n${warnings}")
endif()
string(FIND "${page}" "NAME" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} rendered without a NAME section:\n${page}")
endif()
