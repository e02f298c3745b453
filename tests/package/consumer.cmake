# The package as another project sees it: installs this build into a fresh
# prefix, moves the prefix elsewhere (it must not depend on where it was
# installed), then configures and builds tests/package/consumer against it
# with the same generator and compiler, runs its programs (the library's
# calls, and a source's diagnostics listed through the check library) and
# checks the .bin
# files that menuasm_assemble() made, the layout checks of
# menuasm_format_check(), asm-dis's source of a .bin assembling back to it,
# and what a touch makes Ninja redo.
#
#   cmake -DBUILD=... -DSOURCE=... -DWORK=... -DGENERATOR=... -DMAKE=... -DCXX=...
#         -DCONFIG=... -P consumer.cmake
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The bytes of a .hex file of examples/: hex pairs, blanks, # comments and
# the "+" that starts a line going on with the write above.
function(expected_hex path out_var)
  file(STRINGS "${path}" lines)
  set(hex "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(REGEX REPLACE "^[ \t]*[+]" "" line "${line}")
    string(REGEX REPLACE "[ \t]" "" line "${line}")
    string(APPEND hex "${line}")
  endforeach()
  string(TOLOWER "${hex}" hex)
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

function(check_bin bin example)
  if(NOT EXISTS "${bin}")
    message(FATAL_ERROR "menuasm_assemble made no ${bin}")
  endif()
  file(READ "${bin}" actual HEX)
  expected_hex("${SOURCE}/examples/${example}.hex" expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${bin} differs from examples/${example}.hex:\n"
                        "  got      ${actual}\n  expected ${expected}")
  endif()
endfunction()

function(check_warned bin)
  if(NOT EXISTS "${bin}")
    message(FATAL_ERROR "CHECK made no ${bin}")
  endif()
  file(READ "${bin}" bytes HEX)
  if(NOT bytes STREQUAL "000603666f6f0233320007")
    message(FATAL_ERROR "${bin} holds ${bytes}, not MOVE foo 32 and HALT")
  endif()
endfunction()

# What Ninja would redo now: the outputs of the "Assembling ..." steps.
function(pending out_var)
  run("ninja -n" ${CMAKE_COMMAND} --build "${WORK}/build" -- -n)
  string(REGEX MATCHALL "Assembling [^\n]*" steps "${out}")
  list(TRANSFORM steps REPLACE "^Assembling " "")
  list(SORT steps)
  set(${out_var} "${steps}" PARENT_SCOPE)
endfunction()

function(expect_pending what)
  pending(steps)
  set(want ${ARGN})
  list(SORT want)
  if(NOT "${steps}" STREQUAL "${want}")
    message(FATAL_ERROR "after ${what}, the build would redo [${steps}], not [${want}]")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/menus")
file(GLOB examples "${SOURCE}/examples/*.asm" "${SOURCE}/examples/*.csv")
file(COPY ${examples} DESTINATION "${WORK}/menus")
file(WRITE "${WORK}/menus/broken.asm" "HALT\nmove on\nMOEV x\n")
file(WRITE "${WORK}/menus/warned.asm" "MOVE foo 32\nHALT\n")
file(WRITE "${WORK}/menus/tidy.asm" "MOVE main  # enter main\nHALT\n")
file(WRITE "${WORK}/menus/messy.asm" "MOVE   main # enter main\nHALT\n")

run("cmake --install" ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}/staged")
file(RENAME "${WORK}/staged" "${WORK}/prefix")

run("configuring the consumer" ${CMAKE_COMMAND} -S "${SOURCE}/tests/package/consumer"
    -B "${WORK}/build" -G "${GENERATOR}" -DCMAKE_MAKE_PROGRAM=${MAKE} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${CONFIG}
    -DCMAKE_PREFIX_PATH=${WORK}/prefix -DMENUS=${WORK}/menus)
file(STRINGS "${WORK}/build/CMakeCache.txt" found REGEX "^menuasm_DIR:")
if(NOT found STREQUAL "menuasm_DIR:PATH=${WORK}/prefix/lib/cmake/menuasm")
  message(FATAL_ERROR "the consumer found another menuasm: ${found}")
endif()
run("building the consumer" ${CMAKE_COMMAND} --build "${WORK}/build")
run("parse_check" "${WORK}/build/parse_check" "${WORK}/menus/account.csv")

# The checking engine lists every diagnostic of a source, with positions,
# through the installed library.
execute_process(COMMAND "${WORK}/build/list_check" "${WORK}/menus/broken.asm"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(CONCAT want "${WORK}/menus/broken.asm:2:1: error: mnemonics are written in capitals: 'MOVE'\n"
                   "${WORK}/menus/broken.asm:3:1: error: unknown instruction 'MOEV'; did you mean 'MOVE'?\n"
                   "1 rows, 2 errors, 0 warnings, ")
string(FIND "${out}" "${want}" at)
if(NOT rc EQUAL 1 OR NOT at EQUAL 0)
  message(FATAL_ERROR "list_check broken.asm should exit 1 with\n${want}...\nnot (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND "${WORK}/build/list_check" "${WORK}/menus/account.asm" "${WORK}/menus/account.csv"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^[1-9][0-9]* rows, 0 errors, 0 warnings, 0 bytes of text\n$")
  message(FATAL_ERROR "list_check account.asm with its table should list it clean, not (${rc}):\n${out}${err}")
endif()

check_bin("${WORK}/build/flagged/account.bin" account)
check_bin("${WORK}/build/flagged/main.bin" main)
check_bin("${WORK}/build/main.bin" main)
check_bin("${WORK}/build/settings.bin" settings)
check_bin("${WORK}/build/menu.bin" menu)
check_bin("${WORK}/build/parts/first/menu.bin" menu)
check_bin("${WORK}/build/parts/second/menu.bin" menu)
file(READ "${WORK}/build/menus/quit.bin" quit HEX)
if(NOT quit STREQUAL "000604717569740007")
  message(FATAL_ERROR "menus/quit.bin holds ${quit}, not MOVE quit and HALT")
endif()

# The installed asm-dis reads a .bin back into a source that the installed
# asm assembles to the same bytes.
execute_process(COMMAND "${WORK}/prefix/bin/asm-dis" "${WORK}/build/menu.bin"
                OUTPUT_FILE "${WORK}/menu-back.asm" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "asm-dis menu.bin failed (${rc}):\n${err}")
endif()
execute_process(COMMAND "${WORK}/prefix/bin/asm" "${WORK}/menu-back.asm"
                OUTPUT_FILE "${WORK}/menu-back.bin" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "asm of asm-dis's source failed (${rc}):\n${err}")
endif()
check_bin("${WORK}/menu-back.bin" menu)

# Lines of `out` that an error parser following PATH:LINE:COLUMN: LEVEL:
# would take, in order.
function(parsed_lines out out_var)
  string(REGEX MATCHALL "[^\n]*:[0-9]+:[0-9]+: (error|warning|note): [^\n]*" lines "${out}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# A failed run leaves no output, shows every diagnostic of its source where
# an error parser finds it, and says where the log was kept.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build" --target broken
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
parsed_lines("${out}" lines)
set(want "${WORK}/menus/broken.asm:2:1: error: mnemonics are written in capitals: 'MOVE'"
         "${WORK}/menus/broken.asm:3:1: error: unknown instruction 'MOEV'; did you mean 'MOVE'?")
string(FIND "${out}" "progress log kept in ${WORK}/build/broken.bin.log" log)
if(rc EQUAL 0 OR NOT lines STREQUAL want OR log EQUAL -1 OR EXISTS "${WORK}/build/broken.bin"
   OR NOT EXISTS "${WORK}/build/broken.bin.log")
  message(FATAL_ERROR "the broken source should fail with\n  ${want}\n"
                      "leaving broken.bin.log and no broken.bin; the build said (${rc}):\n${out}")
endif()

# CHECK built the source with its warning shown; WERROR fails it.
check_warned("${WORK}/build/checked/warned.bin")
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build" --target strict
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
parsed_lines("${out}" lines)
set(want "${WORK}/menus/warned.asm:1:10: error: number '32' is written as the text \"32\", not as "
         "a number [-Werror=number-as-text]")
string(CONCAT want ${want})
if(rc EQUAL 0 OR NOT lines STREQUAL want OR EXISTS "${WORK}/build/strict/warned.bin")
  message(FATAL_ERROR "WERROR should fail warned.asm with\n  ${want}\nthe build said (${rc}):\n${out}")
endif()

# A layout check that fails names the file that would change, and only it.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK}/build" --target messy_layout
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "${WORK}/menus/messy.asm\n" main_at)
string(FIND "${out}" "tidy.asm\n" tidy_at)
if(rc EQUAL 0 OR main_at EQUAL -1 OR NOT tidy_at EQUAL -1)
  message(FATAL_ERROR "the layout check of messy.asm should fail and name it alone; "
                      "the build said (${rc}):\n${out}")
endif()

# A source whose bytes stay the same leaves its .bin as it was, and what
# depends on the .bin is not redone; new bytes redo it. The same under make
# and Ninja.
function(expect_packing what packing)
  run("rebuilding after ${what}" ${CMAKE_COMMAND} --build "${WORK}/build")
  string(FIND "${out}" "Packing settings.bin" at)
  if(packing AND at EQUAL -1)
    message(FATAL_ERROR "after ${what}, the step that uses settings.bin did not run:\n${out}")
  elseif(NOT packing AND NOT at EQUAL -1)
    message(FATAL_ERROR "after ${what}, settings.bin kept its bytes, yet the step that uses "
                        "it ran again:\n${out}")
  endif()
endfunction()
file(READ "${WORK}/menus/settings.asm" settings)
file(TOUCH "${WORK}/menus/settings.asm")
expect_packing("touching settings.asm" OFF)
string(REGEX REPLACE "^([^\n]*)\n" "\\1  # reworded\n" reworded "${settings}")
file(WRITE "${WORK}/menus/settings.asm" "${reworded}")
expect_packing("changing a comment of settings.asm" OFF)
file(WRITE "${WORK}/menus/settings.asm" "MOVE elsewhere\n${settings}")
expect_packing("changing the bytes of settings.asm" ON)
file(WRITE "${WORK}/menus/settings.asm" "${settings}")
expect_packing("restoring settings.asm" ON)

if(NOT GENERATOR MATCHES "Ninja")
  message(STATUS "not Ninja: the checks of what a touch redoes are skipped")
  return()
endif()
expect_pending("a full build")
file(TOUCH "${WORK}/menus/account.csv")
expect_pending("touching the flag file" flagged/account.bin flagged/main.bin)
run("rebuilding" ${CMAKE_COMMAND} --build "${WORK}/build")
file(TOUCH "${WORK}/menus/settings.asm")
expect_pending("touching settings.asm" settings.bin)
# Ninja notes that the step left settings.bin as it was: the step is not
# due again.
run("rebuilding" ${CMAKE_COMMAND} --build "${WORK}/build")
expect_pending("rebuilding settings.asm to the same bytes")
