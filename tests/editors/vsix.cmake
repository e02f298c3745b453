# The .vsix unpacks to the extension that VS Code loads: its manifest names
# the client as main and contributes the language and the grammar, every
# file it names is there, and the client's npm package is bundled.
#
#   cmake -DVSIX=build/editors/menuasm.vsix -DWORK=dir -P vsix.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${VSIX} WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${VSIX} does not unpack (${rc})")
endif()
set(ext ${WORK}/extension)
file(READ ${ext}/package.json manifest)
string(JSON main GET "${manifest}" main)
string(JSON language GET "${manifest}" contributes languages 0 id)
string(JSON configuration GET "${manifest}" contributes languages 0 configuration)
string(JSON grammar GET "${manifest}" contributes grammars 0 path)
if(NOT language STREQUAL "menuasm")
  message(FATAL_ERROR "the extension contributes the language '${language}'")
endif()
foreach(file IN ITEMS ${main} ${configuration} ${grammar}
                      node_modules/vscode-languageclient/node.js)
  if(NOT EXISTS ${ext}/${file})
    message(FATAL_ERROR "${VSIX} has no ${file}")
  endif()
endforeach()
foreach(file IN ITEMS test node_modules/@vscode/vsce node_modules/vscode-textmate)
  if(EXISTS ${ext}/${file})
    message(FATAL_ERROR "${VSIX} holds ${file}, which only the build and tests need")
  endif()
endforeach()
file(READ ${ext}/${configuration} config)
string(JSON comment GET "${config}" comments lineComment)
if(NOT comment STREQUAL "#")
  message(FATAL_ERROR "the line comment is '${comment}'")
endif()
