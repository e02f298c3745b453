# Install rules and the Debian package: the asm, asm-list, asm-fmt and
# asm-dis tools (asm-lsp and the editor packages install themselves from
# their own folders), the assembler's static libraries with their headers, a
# relocatable CMake package (the menuasm::* targets and the build functions
# menuasm_assemble and menuasm_format_check), and the documents (man pages,
# README, the pages of docs/, examples, copyright, changelog) under the
# prefix.
#
#   cmake --install build/release --prefix /opt/menuasm
#   cpack --config build/release/CPackConfig.cmake -G DEB

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MENUASM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/menuasm
    CACHE STRING "Where the menuasm CMake package goes, relative to the prefix")

# The libraries in link order, from the assembler down to support. They go to
# lib/menuasm/, where their short names (libsupport.a) clash with nothing.
set(MENUASM_LIBRARIES check assemble layout dis asmcore asm_pre assembler vm lex logging support)

# The same names inside this build, for projects that add it as a subdirectory.
foreach(lib IN LISTS MENUASM_LIBRARIES)
  add_library(menuasm::${lib} ALIAS ${lib})
endforeach()
add_executable(menuasm::asm ALIAS asm)
add_executable(menuasm::asm-list ALIAS asm-list)
add_executable(menuasm::asm-fmt ALIAS asm-fmt)
add_executable(menuasm::asm-dis ALIAS asm-dis)
# And the build functions, which such a project gets from no find_package.
include(${CMAKE_CURRENT_LIST_DIR}/MenuasmAssemble.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/MenuasmFormatCheck.cmake)

# Code built with the sanitizers needs their runtimes wherever it is linked,
# so the package carries the link option along.
if(ASM_SANITIZE)
  target_link_options(support INTERFACE -fsanitize=address,undefined)
endif()
# The headers need C++20 in the code that includes them too.
target_compile_features(support INTERFACE cxx_std_20)

install(TARGETS asm asm-list asm-fmt asm-dis EXPORT menuasmTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${MENUASM_LIBRARIES} EXPORT menuasmTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/menuasm
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/menuasm)
# Headers keep their folders, as they include each other as "support/result.h".
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/menuasm
        FILES_MATCHING PATTERN "*.h" PATTERN "*.def"
        PATTERN state EXCLUDE)

install(EXPORT menuasmTargets NAMESPACE menuasm:: DESTINATION ${MENUASM_CMAKE_DIR})
configure_package_config_file(cmake/menuasmConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/menuasmConfig.cmake
                              INSTALL_DESTINATION ${MENUASM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/menuasmConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/menuasmConfig.cmake
              ${PROJECT_BINARY_DIR}/menuasmConfigVersion.cmake
              cmake/MenuasmAssemble.cmake
              cmake/MenuasmFormatCheck.cmake
        DESTINATION ${MENUASM_CMAKE_DIR})
install(PROGRAMS cmake/menuasm-run.sh DESTINATION ${MENUASM_CMAKE_DIR})

# The documents. Man pages and the changelog go in compressed the way Debian
# wants them (gzip -9n: no name or time inside, so the same text gives the same
# bytes); they are made when the build is configured and remade when their
# sources change.
set(MENUASM_MAINTAINER "menuasm developers <menuasm@example.org>"
    CACHE STRING "Maintainer of the Debian package and of its changelog entry: name <address>")
find_program(MENUASM_GZIP gzip REQUIRED)
set(menuasm_doc_build ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${menuasm_doc_build})
function(menuasm_gzip source output)
  execute_process(COMMAND ${MENUASM_GZIP} -9nc ${source} OUTPUT_FILE ${output}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed (${rc})")
  endif()
endfunction()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/man/asm.1 ${PROJECT_SOURCE_DIR}/man/asm-list.1
             ${PROJECT_SOURCE_DIR}/man/asm-fmt.1
             ${PROJECT_SOURCE_DIR}/man/asm-dis.1
             ${PROJECT_SOURCE_DIR}/man/asm-lsp.1
             ${PROJECT_SOURCE_DIR}/README.md)

set(menuasm_pages asm asm-list asm-fmt asm-dis)
if(ASM_BUILD_LSP)
  list(APPEND menuasm_pages asm-lsp)
endif()
foreach(page IN LISTS menuasm_pages)
  menuasm_gzip(${PROJECT_SOURCE_DIR}/man/${page}.1 ${menuasm_doc_build}/${page}.1.gz)
  install(FILES ${menuasm_doc_build}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(packaging/changelog.in ${menuasm_doc_build}/changelog @ONLY)
menuasm_gzip(${menuasm_doc_build}/changelog ${menuasm_doc_build}/changelog.gz)

# The README links docs/, man/*.1 and examples/ as they lie in the source
# tree, and the pages of docs/ link ../README.md, ../man/*.1 and
# ../examples/; the installed copies, all in one folder, point to where
# those are installed.
cmake_path(RELATIVE_PATH CMAKE_INSTALL_FULL_MANDIR BASE_DIRECTORY ${CMAKE_INSTALL_FULL_DOCDIR}
           OUTPUT_VARIABLE man_from_doc)
function(menuasm_installed_doc source)
  file(READ ${PROJECT_SOURCE_DIR}/${source} text)
  if(source MATCHES "^docs/")
    string(REGEX REPLACE "\\]\\(\\.\\./" "](" text "${text}")
  else()
    string(REGEX REPLACE "\\]\\(docs/" "](" text "${text}")
  endif()
  string(REGEX REPLACE "\\]\\(man/([^)]+)\\.1\\)" "](${man_from_doc}/man1/\\1.1.gz)" text
         "${text}")
  cmake_path(GET source FILENAME name)
  file(WRITE ${menuasm_doc_build}/${name} "${text}")
  install(FILES ${menuasm_doc_build}/${name} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()
menuasm_installed_doc(README.md)
file(GLOB menuasm_doc_pages CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(page IN LISTS menuasm_doc_pages)
  menuasm_installed_doc(${page})
endforeach()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${menuasm_doc_pages})

install(FILES packaging/copyright ${menuasm_doc_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# cpack -G DEB: one package with the tool and everything needed to build
# against the library. No maintainer scripts.
set(CPACK_PACKAGE_NAME menuasm)
set(CPACK_PACKAGE_VENDOR "menuasm developers")
set(CPACK_PACKAGE_CONTACT "${MENUASM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "asm turns a menu program, written as assembly source one instruction\n"
       "per line, into the menu machine's bytecode; asm-list lists and checks\n"
       "such programs, with every error and warning; asm-fmt writes them in one\n"
       "canonical layout; asm-dis prints bytecode back as a source that\n"
       "assembles to the same bytes; asm-lsp, a language server, brings the\n"
       "checks, hovers, completions and formatting into editors, with editor\n"
       "packages for Vim, Neovim and VS Code. The package also holds the\n"
       "assembler's static libraries with their headers, a CMake package, and\n"
       "CMake functions that assemble menu sources and check their layout as\n"
       "part of a build.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The tools go in without their symbol tables; the static libraries keep
# theirs, which linking against them needs.
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps works out the C library version the tool needs; without it
# (no dpkg-dev) the package names no dependencies.
find_program(MENUASM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(MENUASM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
