# Every relative link of the Markdown documents leads to a file inside their
# tree: in the source tree as committed, and in a fresh install, whose README
# and docs/ pages must point to where the man pages, the other pages and the
# examples were installed rather than to where they lie in the source. With
# NODE, also the documents as the playground's site has them (web/docs.mjs):
# every href and src of every page leads to a file of the site, and every
# #anchor to an id in it. That part prints "site: skipped" without node,
# web's npm packages or mandoc, or fails with REQUIRED set.
#
#   cmake -DBUILD=... -DSOURCE=... -DWORK=... [-DNODE=...] [-DREQUIRED=ON] -P links.cmake
cmake_minimum_required(VERSION 3.25)

# Appends to `broken` each inline link [text](target) of `file` whose target
# is missing or lies outside `root`. Links with a scheme (https:, mailto:)
# and links to an anchor of the same page name no file.
function(check_links root file)
  file(READ "${file}" text)
  # Square brackets would keep CMake from splitting the list of matches.
  string(REPLACE "](" "<link>(" text "${text}")
  string(REGEX REPLACE "[][]" "" text "${text}")
  string(REGEX MATCHALL "<link>\\([^)]*\\)" links "${text}")
  cmake_path(GET file PARENT_PATH dir)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^<link>\\(([^)# ]*).*$" "\\1" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH target BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX root "${path}" NORMALIZE inside)
    if(NOT inside OR NOT EXISTS "${path}")
      list(APPEND broken "${file}: ${target}")
    endif()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

set(broken "")

# The source tree, less the build directories, hidden folders and the npm
# packages that npm ci brings.
file(GLOB_RECURSE sources RELATIVE "${SOURCE}" "${SOURCE}/*.md")
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|\\.[^/]*)/")
list(FILTER sources EXCLUDE REGEX "(^|/)node_modules/")
foreach(doc IN LISTS sources)
  check_links("${SOURCE}" "${SOURCE}/${doc}")
endforeach()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()
file(GLOB_RECURSE installed "${WORK}/*.md")
if(NOT "${WORK}/share/doc/menuasm/README.md" IN_LIST installed)
  message(FATAL_ERROR "the install holds no share/doc/menuasm/README.md:\n${installed}")
endif()
foreach(doc IN LISTS installed)
  check_links("${WORK}" "${doc}")
endforeach()

# Appends to `broken` each href or src of the HTML `file` that leads to no
# file of `root`, or to an anchor that its page lacks.
function(check_site_links root file)
  file(READ "${file}" text)
  string(REGEX MATCHALL "(href|src)=\"[^\"]*\"" links "${text}")
  cmake_path(GET file PARENT_PATH dir)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^[a-z]+=\"([^\"]*)\"$" "\\1" target "${link}")
    if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:")
      continue()
    endif()
    string(REGEX MATCH "#.*$" anchor "${target}")
    string(REGEX REPLACE "#.*$" "" path "${target}")
    if(path STREQUAL "")
      set(path "${file}")
    else()
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${dir}" NORMALIZE)
    endif()
    cmake_path(IS_PREFIX root "${path}" NORMALIZE inside)
    if(NOT inside OR NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
      list(APPEND broken "${file}: ${target}")
    elseif(NOT anchor STREQUAL "")
      string(SUBSTRING "${anchor}" 1 -1 id)
      file(READ "${path}" page)
      string(FIND "${page}" "id=\"${id}\"" at)
      if(at EQUAL -1)
        list(APPEND broken "${file}: ${target} (no such anchor)")
      endif()
    endif()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

find_program(MANDOC mandoc)
if(NOT NODE OR NOT MANDOC OR NOT EXISTS "${SOURCE}/web/node_modules/markdown-it")
  if(REQUIRED)
    message(FATAL_ERROR "the site's links cannot be checked: it needs node, mandoc and "
                        "web's npm packages (npm ci --prefix web --ignore-scripts)")
  endif()
  message(STATUS "site: skipped (no node, mandoc or web/node_modules)")
else()
  execute_process(COMMAND ${NODE} "${SOURCE}/web/docs.mjs" "${WORK}/site"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "web/docs.mjs failed (${rc}):\n${out}")
  endif()
  file(GLOB_RECURSE pages "${WORK}/site/*.html")
  foreach(page IN LISTS pages)
    check_site_links("${WORK}/site" "${page}")
  endforeach()
endif()

if(broken)
  list(JOIN broken "\n  " shown)
  message(FATAL_ERROR "links that lead to no file of their tree:\n  ${shown}")
endif()
