# Warning flags for every target of the project. ASM_WERROR turns them into
# errors (CI sets it).
set(ASM_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion
    -Wsign-conversion -Wold-style-cast -Wimplicit-fallthrough -Woverloaded-virtual)
# g++ 12 reports std::string appends as overlapping memcpy calls at -O2 and
# above (a false positive in its own headers, GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ASM_WARNINGS -Wno-restrict)
endif()
option(ASM_WERROR "Treat warnings as errors" OFF)
if(ASM_WERROR)
  list(APPEND ASM_WARNINGS -Werror)
endif()

function(asm_target_warnings target)
  target_compile_options(${target} PRIVATE ${ASM_WARNINGS})
endfunction()

# asm_add_tool(name library): the command `name` from its main.cc, on the
# library that holds the rest of it. The tools start hundreds of times in a
# build: with the C++ runtime linked in, nothing is left to load and bind at
# start-up, and a run on a small source takes about half the time.
# Sanitizer and fuzz builds keep the shared one.
function(asm_add_tool name library)
  add_executable(${name} main.cc)
  target_link_libraries(${name} PRIVATE ${library})
  asm_target_warnings(${name})
  if(NOT ASM_SANITIZE AND NOT ASM_BUILD_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
