# Runs the extension's grammar test under Node.js with the npm packages that
# `npm ci` puts in editors/vscode/node_modules. Without them it prints
# "skipped:", which the test takes as a skip, or fails with REQUIRED set.
#
#   cmake -DEXTENSION=editors/vscode -DTOOL=token-classes -DFILES="a;b" [-DREQUIRED=ON] -P vscode_grammar.cmake
cmake_minimum_required(VERSION 3.25)

find_program(NODE node)
set(missing "")
if(NOT NODE)
  set(missing "no node")
  set(remedy "install nodejs and npm (scripts/setup test)")
elseif(NOT EXISTS ${EXTENSION}/node_modules/vscode-textmate OR
       NOT EXISTS ${EXTENSION}/node_modules/vscode-oniguruma)
  set(missing "the extension's npm packages are missing")
  set(remedy "run npm ci --prefix editors/vscode --ignore-scripts")
endif()
if(missing AND REQUIRED)
  message(FATAL_ERROR "${missing}, and the editor tests are required")
elseif(missing)
  message(STATUS "skipped: ${missing}; ${remedy}")
  return()
endif()
execute_process(COMMAND ${NODE} ${EXTENSION}/test/grammar.test.js ${TOOL} ${FILES}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the grammar reads lines otherwise than the scanners (${rc})")
endif()
