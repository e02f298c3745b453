# The tools are drivers over libraries: fails when a file under src/, web/ or
# fuzz/ includes a header of tools/, or when the CMake code outside the tests
# links a tool's library anywhere but in that tool's own folder.
#
#   cmake -DSOURCE=<source tree> -P boundaries.cmake
cmake_minimum_required(VERSION 3.25)

set(faults "")

# An include is a tool's header when it names tools/ or when, not found
# beside the file, under src/ or at the top, it is found in a tool's folder
# (as "asm-list/driver.h" or a bare "cli.h" would be, with tools/ or a tool's
# folder on the include path).
file(GLOB tool_dirs LIST_DIRECTORIES true "${SOURCE}/tools/*")
file(GLOB_RECURSE files "${SOURCE}/src/*.cc" "${SOURCE}/src/*.h" "${SOURCE}/web/*.cc"
     "${SOURCE}/web/*.h" "${SOURCE}/fuzz/*.cc" "${SOURCE}/fuzz/*.h")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  cmake_path(GET file PARENT_PATH dir)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
    set(tool_header OFF)
    if(header MATCHES "^(\\.\\./)*tools/")
      set(tool_header ON)
    elseif(NOT EXISTS "${dir}/${header}" AND NOT EXISTS "${SOURCE}/src/${header}"
           AND NOT EXISTS "${SOURCE}/${header}")
      foreach(tool IN LISTS tool_dirs)
        if(EXISTS "${tool}/${header}" OR EXISTS "${SOURCE}/tools/${header}")
          set(tool_header ON)
        endif()
      endforeach()
    endif()
    if(tool_header)
      file(RELATIVE_PATH shown "${SOURCE}" "${file}")
      list(APPEND faults "${shown} includes the tool header ${header}")
    endif()
  endforeach()
endforeach()

# The libraries each tool's folder defines.
set(tool_libraries "")
foreach(tool IN LISTS tool_dirs)
  if(NOT EXISTS "${tool}/CMakeLists.txt")
    continue()
  endif()
  file(READ "${tool}/CMakeLists.txt" text)
  string(REGEX MATCHALL "add_library\\([A-Za-z0-9_-]+" defined "${text}")
  foreach(d IN LISTS defined)
    string(REPLACE "add_library(" "" name "${d}")
    list(APPEND tool_libraries "${name}")
    set(owner_${name} "${tool}")
  endforeach()
endforeach()

# Every library named where targets are linked (target_link_libraries, and
# the LIBS of the fuzz targets' function) in the CMake code outside tests/.
file(GLOB_RECURSE lists "${SOURCE}/CMakeLists.txt" "${SOURCE}/*/CMakeLists.txt"
     "${SOURCE}/cmake/*.cmake")
list(FILTER lists EXCLUDE REGEX "^${SOURCE}/(tests|build[^/]*|web/node_modules)/")
foreach(list_file IN LISTS lists)
  file(READ "${list_file}" text)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "(target_link_libraries|asm_fuzz_target|asm_add_tool)\\([^)]*\\)" calls
         "${text}")
  cmake_path(GET list_file PARENT_PATH dir)
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "[()\n\t]" " " call "${call}")
    separate_arguments(words UNIX_COMMAND "${call}")
    foreach(word IN LISTS words)
      if(word IN_LIST tool_libraries AND NOT dir STREQUAL owner_${word})
        file(RELATIVE_PATH shown "${SOURCE}" "${list_file}")
        list(APPEND faults "${shown} links ${word}, a library of tools/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "the tools' code is used from outside them:\n  ${shown}")
endif()
