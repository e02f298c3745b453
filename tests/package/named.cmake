# The package says what is in it: its description names every tool, each
# man page's SEE ALSO names the pages of all the other tools, and the paths
# of the FILES sections are the installed ones, from the root.
#
#   cmake -DCPACK_CONFIG=build/CPackConfig.cmake -DMAN=man -DTOOLS="asm;asm-list" -P named.cmake
cmake_minimum_required(VERSION 3.25)

include(${CPACK_CONFIG})
set(faults "")
foreach(tool IN LISTS TOOLS)
  if(NOT CPACK_PACKAGE_DESCRIPTION MATCHES "(^|[ \n])${tool}[ ,;:.]")
    string(APPEND faults "the package description does not name ${tool}\n")
  endif()
endforeach()

foreach(page IN LISTS TOOLS)
  file(READ ${MAN}/${page}.1 text)
  # groff writes a hyphen in a name as \-.
  string(REPLACE "\\-" "-" text "${text}")
  string(REGEX MATCH "\n\\.SH SEE ALSO\n.*" see "${text}")
  foreach(other IN LISTS TOOLS)
    if(NOT other STREQUAL page AND NOT see MATCHES "\\.BR ${other} \\(1\\)")
      string(APPEND faults "${page}(1): SEE ALSO does not name ${other}(1)\n")
    endif()
  endforeach()
  string(REGEX MATCH "\n\\.SH FILES\n[^\n]*(\n[^.][^\n]*|\n\\.[^S][^\n]*)*" files "${text}")
  string(REGEX MATCHALL "\n\\.I [^\n]*" paths "${files}")
  foreach(path IN LISTS paths)
    string(REGEX REPLACE "^\n\\.I " "" path "${path}")
    if(path MATCHES "/" AND NOT path MATCHES "^/")
      string(APPEND faults "${page}(1): FILES gives ${path}, not its installed path\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
