# Runs neovim_test.lua, with the token classes of FILES that TOOL gives, in
# a headless Neovim with the package of editors/vim
# on its runtime path and asm-lsp as the server, in a fresh folder. Without
# nvim it prints "skipped:", which the test takes as a skip, or fails with
# REQUIRED set.
#
#   cmake -DLSP=asm-lsp -DEDITORS=editors -DSCRIPT=neovim_test.lua -DWORK=dir
#         -DTOOL=token-classes -DFILES="a;b" [-DREQUIRED=ON] -P neovim.cmake
cmake_minimum_required(VERSION 3.25)

find_program(NVIM nvim)
if(NOT NVIM AND REQUIRED)
  message(FATAL_ERROR "no nvim, and the editor tests are required")
elseif(NOT NVIM)
  message(STATUS "skipped: no nvim; install neovim (scripts/setup test)")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${TOOL} ${FILES} OUTPUT_FILE ${WORK}/classes.json RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
# The editor's own state and logs stay in the folder too.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env MENUASM_WORK=${WORK} MENUASM_CLASSES=${WORK}/classes.json
          XDG_STATE_HOME=${WORK}/state
          XDG_CACHE_HOME=${WORK}/cache XDG_DATA_HOME=${WORK}/data XDG_CONFIG_HOME=${WORK}/config
          ${NVIM} --headless --clean -n --cmd "set rtp^=${EDITORS}/vim"
          --cmd "let g:menuasm_lsp_command = '${LSP}'" -c "luafile ${SCRIPT}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 180)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Neovim session failed (${rc})")
endif()
