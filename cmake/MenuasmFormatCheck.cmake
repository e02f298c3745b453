# menuasm_format_check(): a target that checks that menu sources are in
# asm-fmt's canonical layout, for a CI build or a pre-commit step. It runs
# asm-fmt --check on the sources, which lists the ones whose layout would
# change and fails the build if there is any; `asm-fmt -w` on them fixes
# it. The check is redone only when a source or asm-fmt changed.
#
#   find_package(menuasm REQUIRED)
#   menuasm_format_check(menus_layout ALL
#                        SOURCES menus/main.asm menus/account.asm)
#
# Arguments:
#
#   ALL             run the check with the default target
#   SOURCES file... assembly sources; relative paths start at the current
#                   source directory
include_guard(GLOBAL)

function(menuasm_format_check target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALL" "" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "menuasm_format_check: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "menuasm_format_check: no SOURCES given for target ${target}")
  endif()
  if(NOT TARGET menuasm::asm-fmt)
    message(FATAL_ERROR "menuasm_format_check: the target menuasm::asm-fmt is missing; "
                        "call find_package(menuasm) first")
  endif()

  set(sources "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND sources "${source}")
  endforeach()
  list(LENGTH sources count)
  # The stamp is made only when the check passes, so that a failed check
  # runs again on the next build even when nothing changed.
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.layout-checked")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "$<TARGET_FILE:menuasm::asm-fmt>" --check ${sources}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${sources} menuasm::asm-fmt
    COMMENT "Checking the layout of ${count} menu source(s) for ${target}"
    VERBATIM)

  set(all "")
  if(arg_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all} DEPENDS "${stamp}")
endfunction()
