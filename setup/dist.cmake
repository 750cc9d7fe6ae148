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
set(dist_programs $<TARGET_FILE:setup> $<TARGET_FILE:uninst> $<TARGET_FILE:tessel_plugin> $<TARGET_FILE:tessel>
  ${CMAKE_BINARY_DIR}/tsdemos.tsd)
set(dist_depends setup uninst tessel_plugin tessel demo_package)
if(TARGET tesselstand)
  list(APPEND dist_programs ${CMAKE_BINARY_DIR}/bin/tesselstand.tpl)
  list(APPEND dist_depends tesselstand)
endif()

# The 64-bit plug-in (and template, and command line) come from the win64 build: TESSEL_WIN64_BIN
# names its bin folder (the win32 preset sets build/win64/bin). The files are
# taken as they are at configure time, so build win64 before configuring win32.
# In the distribution the 64-bit plug-in is tessel64.8bf and the 64-bit
# command line tessel64.exe; setup installs them as tessel.8bf into a 64-bit
# host's folder and as tessel.exe on a 64-bit Windows.
set(TESSEL_WIN64_BIN "" CACHE PATH "bin folder of the win64 build, whose 64-bit plug-in the distribution carries")
set(dist_win64_copies)
set(dist_win64_files)
if(TESSEL_WIN64_BIN)
  if(EXISTS ${TESSEL_WIN64_BIN}/tessel.8bf)
    list(APPEND dist_win64_copies COMMAND ${CMAKE_COMMAND} -E copy ${TESSEL_WIN64_BIN}/tessel.8bf ${dist_dir}/tessel64.8bf)
    list(APPEND dist_win64_files ${TESSEL_WIN64_BIN}/tessel.8bf)
    find_program(TESSEL_STRIP64 x86_64-w64-mingw32-strip)
    if(TESSEL_STRIP64)
      list(APPEND dist_win64_copies COMMAND ${TESSEL_STRIP64} --strip-debug ${dist_dir}/tessel64.8bf)
    endif()
    if(EXISTS ${TESSEL_WIN64_BIN}/tessel.exe)
      list(APPEND dist_win64_copies COMMAND ${CMAKE_COMMAND} -E copy ${TESSEL_WIN64_BIN}/tessel.exe ${dist_dir}/tessel64.exe)
      list(APPEND dist_win64_files ${TESSEL_WIN64_BIN}/tessel.exe)
      if(TESSEL_STRIP64)
        list(APPEND dist_win64_copies COMMAND ${TESSEL_STRIP64} --strip-debug ${dist_dir}/tessel64.exe)
      endif()
    endif()
    if(EXISTS ${TESSEL_WIN64_BIN}/tesselstand64.tpl)
      list(APPEND dist_win64_copies COMMAND ${CMAKE_COMMAND} -E copy ${TESSEL_WIN64_BIN}/tesselstand64.tpl ${dist_dir})
      list(APPEND dist_win64_files ${TESSEL_WIN64_BIN}/tesselstand64.tpl)
      message(STATUS "Distribution: with the 64-bit plug-in and template from ${TESSEL_WIN64_BIN}")
    else()
      message(STATUS "Distribution: with the 64-bit plug-in from ${TESSEL_WIN64_BIN} (no tesselstand64.tpl there)")
    endif()
  else()
    message(WARNING "Distribution: no 64-bit plug-in in ${TESSEL_WIN64_BIN}, so the distribution carries the "
      "32-bit plug-in only and its test fails. Build the win64 preset first (cmake --preset win64 && "
      "cmake --build --preset win64), then configure win32 again (cmake --preset win32).")
  endif()
else()
  message(STATUS "Distribution: 32-bit plug-in only (TESSEL_WIN64_BIN is not set)")
endif()

add_custom_command(OUTPUT ${dist_dir}/setup.exe ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${dist_programs} ${manual_files} ${dist_examples} ${dist_dir}
  COMMAND ${CMAKE_STRIP} --strip-debug ${dist_dir}/setup.exe ${dist_dir}/uninst.exe ${dist_dir}/tessel.8bf
    ${dist_dir}/tessel.exe
  ${dist_win64_copies}
  COMMAND ${CMAKE_COMMAND} -DIN=${dist_texts} -DOUT=${dist_dir} -P ${CMAKE_CURRENT_LIST_DIR}/crlf_texts.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${dist_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${dist_dir} ${CMAKE_COMMAND} -E tar cf ${dist_zip} --format=zip .
  DEPENDS ${dist_depends} ${dist_programs} ${dist_win64_files} ${manual_files} ${dist_examples} ${CMAKE_CURRENT_LIST_DIR}/crlf_texts.cmake
    ${dist_texts}/license.txt ${dist_texts}/readme.txt ${dist_texts}/liesmich.txt
  COMMENT "Making the distribution folder dist and tessaline.zip"
  VERBATIM)
add_custom_target(dist ALL DEPENDS ${dist_dir}/setup.exe ${dist_zip})

# What the zip holds: both plug-ins and both command lines, each of its own
# machine, and setup's files. The shipped distribution is the 32-bit build's.
if(TESSEL_TESTS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(dist_check_args)
  if(TESSEL_WIN64_BIN)
    list(APPEND dist_check_args --with64)
  endif()
  add_test(NAME distribution_contents
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tests/check_distribution.py ${dist_zip} ${dist_check_args})
endif()
