# The distribution folder build/win32/dist and its zip: what a Windows user
# unpacks and runs setup.exe from. Included by the top-level CMakeLists after
# every part of the tree, so that the plug-ins' targets are known.
set(dist_dir ${CMAKE_BINARY_DIR}/dist)
set(dist_zip ${CMAKE_BINARY_DIR}/tessaline.zip)
set(dist_texts ${PROJECT_SOURCE_DIR}/docs/dist)
set(manual ${PROJECT_SOURCE_DIR}/docs/manual)

# The texts get CR LF line ends (the licence dialog shows license.txt byte for
# byte, and Notepad wants them).
# tsexmpl.txt: the bundled example filters with their notes, made from the sources themselves.
set(dist_examples ${CMAKE_BINARY_DIR}/tsexmpl.txt)
file(GLOB example_sources ${PROJECT_SOURCE_DIR}/examples/*.tss)
add_custom_command(OUTPUT ${dist_examples}
  COMMAND ${CMAKE_COMMAND} -DOUT=${dist_examples} -DINTRO=${dist_texts}/tsexmpl_intro.txt
    -DLIST=${PROJECT_SOURCE_DIR}/examples/demos.txt -DEXAMPLES=${PROJECT_SOURCE_DIR}/examples
    -P ${CMAKE_CURRENT_LIST_DIR}/make_tsexmpl.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_tsexmpl.cmake ${dist_texts}/tsexmpl_intro.txt
    ${PROJECT_SOURCE_DIR}/examples/demos.txt ${example_sources}
  VERBATIM)

file(GLOB manual_files CONFIGURE_DEPENDS ${manual}/f*.htm ${manual}/ts*.htm ${manual}/ts*.gif ${manual}/ts*.jpg)
set(dist_programs $<TARGET_FILE:setup> $<TARGET_FILE:uninst> $<TARGET_FILE:tessel_plugin> ${CMAKE_BINARY_DIR}/tsdemos.tsd)
set(dist_depends setup uninst tessel_plugin demo_package)
if(TARGET tesselstand)
  list(APPEND dist_programs ${CMAKE_BINARY_DIR}/bin/tesselstand.tpl)
  list(APPEND dist_depends tesselstand)
endif()

add_custom_command(OUTPUT ${dist_dir}/setup.exe ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${dist_programs} ${manual_files} ${dist_examples} ${dist_dir}
  COMMAND ${CMAKE_STRIP} --strip-debug ${dist_dir}/setup.exe ${dist_dir}/uninst.exe ${dist_dir}/tessel.8bf
  COMMAND ${CMAKE_COMMAND} -DIN=${dist_texts} -DOUT=${dist_dir} -P ${CMAKE_CURRENT_LIST_DIR}/crlf_texts.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${CMAKE_COMMAND} -E tar cf ${dist_zip} --format=zip .
  DEPENDS ${dist_depends} ${dist_programs} ${manual_files} ${dist_examples} ${CMAKE_CURRENT_LIST_DIR}/crlf_texts.cmake
    ${dist_texts}/license.txt ${dist_texts}/readme.txt ${dist_texts}/liesmich.txt
  COMMENT "Making the distribution folder dist and tessaline.zip"
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${dist_dir}/setup.exe ${dist_zip})
