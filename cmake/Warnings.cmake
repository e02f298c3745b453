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
