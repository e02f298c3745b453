# menuasm_assemble(): assembles menu sources into .bin files as part of a
# build, one build step per source, so that the build tool runs them in
# parallel and redoes only the ones whose source, flag file or asm changed.
#
#   find_package(menuasm REQUIRED)
#   menuasm_assemble(menus ALL CHECK
#                    SOURCES menus/main.asm menus/account.asm
#                    FLAGS menus/flags.csv
#                    OUTPUT_DIRECTORY bytecode)
#
# makes the target `menus` with bytecode/menus/main.bin and
# bytecode/menus/account.bin. Arguments:
#
#   ALL               build the target with the default target
#   CHECK             also print asm-list's warnings for each source that
#                     assembles (the build goes on)
#   WERROR            as CHECK, but a warning fails the source's step, for
#                     a CI that allows none
#   SOURCES file...   assembly sources; relative paths start at the
#                     current source directory
#   FLAGS file        a flag translation file, passed as -f; every output
#                     depends on it
#   OUTPUT_DIRECTORY  where the .bin files go (default: the current binary
#                     directory); a source keeps its path below the current
#                     source directory, one outside it only its name
#
# The target's property MENUASM_OUTPUTS lists the .bin files. The progress
# log of the last run is kept beside the output, as NAME.bin.log. When a run
# fails, its output is removed, the build prints every diagnostic of the
# source as PATH:LINE:COLUMN: error: ..., the form editors and CI error
# parsers follow (made by menuasm::asm-list, with the same flag file), and
# says where the log is.
#
# A run that makes the same bytes as before leaves the .bin untouched, so
# that what depends on it is not redone. Ninja checks the outputs again
# after the run (restat) and does not redo the step itself either; make
# runs the step again while its source is newer than the .bin, but not what
# depends on the .bin.
include_guard(GLOBAL)

function(menuasm_assemble target)
  # Found from the function's own file: a variable set when this file is
  # included would be missing in a sibling directory that calls
  # find_package(menuasm) again, as the include guard skips this file there.
  set(run_step "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/menuasm-run.sh")
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALL;CHECK;WERROR" "FLAGS;OUTPUT_DIRECTORY" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "menuasm_assemble: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "menuasm_assemble: no SOURCES given for target ${target}")
  endif()
  if(NOT TARGET menuasm::asm)
    message(FATAL_ERROR "menuasm_assemble: the target menuasm::asm is missing; "
                        "call find_package(menuasm) first")
  endif()

  # asm-list words the diagnostics of a failed source; a package without it
  # still builds, with asm's one message.
  set(list "")
  set(list_depends "")
  if(TARGET menuasm::asm-list)
    set(list "$<TARGET_FILE:menuasm::asm-list>")
    set(list_depends menuasm::asm-list)
  elseif(arg_CHECK OR arg_WERROR)
    message(FATAL_ERROR "menuasm_assemble: CHECK and WERROR need the target menuasm::asm-list")
  endif()
  set(check "")
  if(arg_WERROR)
    set(check werror)
  elseif(arg_CHECK)
    set(check check)
  endif()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}")
  if(DEFINED arg_OUTPUT_DIRECTORY)
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIRECTORY BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
               NORMALIZE OUTPUT_VARIABLE out_dir)
  endif()
  set(flags "")
  set(flag_depends "")
  if(arg_FLAGS)
    cmake_path(ABSOLUTE_PATH arg_FLAGS BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
               NORMALIZE OUTPUT_VARIABLE flags)
    set(flag_depends "${flags}")
  endif()

  set(outputs "")
  foreach(source IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(IS_PREFIX CMAKE_CURRENT_SOURCE_DIR "${source}" NORMALIZE inside)
    if(inside)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                 OUTPUT_VARIABLE name)
    else()
      cmake_path(GET source FILENAME name)
    endif()
    cmake_path(REPLACE_EXTENSION name LAST_ONLY .bin)
    set(output "${out_dir}/${name}")
    # Two steps for one file would fight over it; say which file, as the
    # generator's own complaint would not name the sources.
    get_property(taken GLOBAL PROPERTY _MENUASM_OUTPUTS)
    if(output IN_LIST taken)
      message(FATAL_ERROR "menuasm_assemble: ${source} of target ${target} makes ${output}, "
                          "which another source already makes")
    endif()
    set_property(GLOBAL APPEND PROPERTY _MENUASM_OUTPUTS "${output}")
    list(APPEND outputs "${output}")
    cmake_path(GET output PARENT_PATH parent)
    file(MAKE_DIRECTORY "${parent}")
    cmake_path(RELATIVE_PATH output BASE_DIRECTORY "${CMAKE_BINARY_DIR}" OUTPUT_VARIABLE shown)
    # A byproduct gives the step Ninja's restat: an output that the run
    # left as it was is not newer than before, and what depends on it is
    # not redone.
    add_custom_command(
      OUTPUT "${output}"
      BYPRODUCTS "${output}.log"
      COMMAND sh "${run_step}" "$<TARGET_FILE:menuasm::asm>" "${list}" "${output}" "${source}"
              "${flags}" "${check}"
      DEPENDS "${source}" ${flag_depends} menuasm::asm ${list_depends} "${run_step}"
      COMMENT "Assembling ${shown}"
      VERBATIM)
  endforeach()

  set(all "")
  if(arg_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${outputs})
  set_property(TARGET ${target} PROPERTY MENUASM_OUTPUTS ${outputs})
endfunction()
