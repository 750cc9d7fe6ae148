# Picture files (included by cli/CMakeLists.txt and, for the fuzz build, by
# cli/fuzz/CMakeLists.txt). Linux reads and writes them through Debian's libraries
# (libjpeg-turbo, libpng, libtiff, libwebp, giflib; their :i386 forms for the
# 32-bit build), with stb_image and stb_image_write (libstb-dev) for BMP and
# TGA, which none of them does. Debian has no MinGW builds of those
# libraries, so the Windows programs read and write PNG, JPEG, BMP and TGA
# through stb, with zlib (libz-mingw-w64-dev, linked statically so that Wine
# needs no zlib1.dll) compressing the PNG output. The Win32 test host reads
# and writes its pictures through the same library.
set(ZLIB_USE_STATIC_LIBS ${MINGW})
find_package(ZLIB REQUIRED)
set(here ${CMAKE_CURRENT_LIST_DIR})
add_library(tessel_image_files STATIC ${here}/image_files.cpp ${here}/image_checks.cpp ${here}/image_format_table.cpp
  ${here}/stb_codecs.cpp ${here}/png_deflate.cpp)
target_include_directories(tessel_image_files SYSTEM PRIVATE /usr/include/stb)
target_compile_options(tessel_image_files PRIVATE ${TESSEL_WARNINGS})
# The fuzz build has no memory host library; the picture struct is a header.
if(TARGET tessel_memory_host)
  target_link_libraries(tessel_image_files PUBLIC tessel_memory_host)
endif()
target_link_libraries(tessel_image_files PUBLIC tessel_platform ZLIB::ZLIB)
if(NOT WIN32)
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(TIFF REQUIRED)
  find_package(GIF REQUIRED)
  find_path(WEBP_INCLUDE_DIR webp/decode.h REQUIRED)
  find_library(WEBP_LIBRARY webp REQUIRED)
  find_library(WEBPMUX_LIBRARY webpmux REQUIRED)
  find_library(WEBPDEMUX_LIBRARY webpdemux REQUIRED)
  target_sources(tessel_image_files PRIVATE ${here}/png_codec.cpp ${here}/jpeg_codec.cpp ${here}/tiff_codec.cpp
    ${here}/webp_codec.cpp ${here}/gif_decoder.cpp)
  target_include_directories(tessel_image_files SYSTEM PRIVATE ${WEBP_INCLUDE_DIR})
  target_link_libraries(tessel_image_files PUBLIC PNG::PNG JPEG::JPEG TIFF::TIFF GIF::GIF ${WEBPMUX_LIBRARY}
    ${WEBPDEMUX_LIBRARY} ${WEBP_LIBRARY})
endif()

