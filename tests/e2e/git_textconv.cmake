# git diff through asm-dis: a repository whose .bin files have a diff driver
# with asm-dis --no-offsets as its textconv command, as docs/git-diff.md sets
# it up. Two versions of a menu's bytecode are committed and changed; the
# diff shows the one source line that changed, and nothing else.
#
#   cmake -DGIT=git -DASM=asm -DASM_DIS=asm-dis -DSOURCE=<tree> -DWORK=<dir> -P git_textconv.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT GIT)
  message(STATUS "git is not installed: skipped (install git to run it)")
  return()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/repo)
# No user or system configuration, and a fixed author.
set(ENV{HOME} ${WORK})
set(ENV{GIT_CONFIG_NOSYSTEM} 1)
set(ENV{GIT_AUTHOR_NAME} Tester)
set(ENV{GIT_AUTHOR_EMAIL} tester@example.org)
set(ENV{GIT_COMMITTER_NAME} Tester)
set(ENV{GIT_COMMITTER_EMAIL} tester@example.org)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}/repo RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " shown)
    message(FATAL_ERROR "${shown} failed (${rc}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The bytecode of `text`, as menu.bin.
function(assemble text)
  file(WRITE ${WORK}/menu.asm "${text}")
  execute_process(COMMAND ${ASM} ${WORK}/menu.asm OUTPUT_FILE ${WORK}/repo/menu.bin
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "asm failed (${rc}) on:\n${text}")
  endif()
endfunction()

run(${GIT} init -q)
file(WRITE ${WORK}/repo/.gitattributes "*.bin diff=menuasm\n")
run(${GIT} config diff.menuasm.textconv "'${ASM_DIS}' --no-offsets")

file(READ ${SOURCE}/examples/menu.asm v1)
assemble("${v1}")
run(${GIT} add .gitattributes menu.bin)
run(${GIT} commit -q -m "The menu")

# A longer display text: every byte after it moves, one line changes.
string(REPLACE "UP 0 back" "UP 9 leave" v2 "${v1}")
if(v2 STREQUAL v1)
  message(FATAL_ERROR "examples/menu.asm has no line 'UP 0 back' to change")
endif()
assemble("${v2}")

run(${GIT} diff)
string(REGEX MATCHALL "\n[-+][^\n]*" changed "\n${out}")
set(want "\n--- a/menu.bin" "\n+++ b/menu.bin" "\n-UP 0 back" "\n+UP 9 leave")
if(NOT changed STREQUAL want)
  message(FATAL_ERROR "git diff through asm-dis shows other changes than UP 0 back to UP 9 leave:\n${out}")
endif()

run(${GIT} diff --no-textconv --stat)
if(NOT out MATCHES "Bin ")
  message(FATAL_ERROR "git diff --no-textconv does not show menu.bin as binary:\n${out}")
endif()
