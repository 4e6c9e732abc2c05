# The object library tovrel_emoji_images: the kit's color emoji drawn from
# images (src/kit/win32/emoji_images.cpp) and the images themselves, which
# tools/make_emoji_images writes at build time from the color emoji font for
# the emoji that the program's texts hold. Nothing generated is committed.
#
# The tool runs on the build machine. A native build adds it as an ordinary
# target; a cross build makes it a project of its own (ExternalProject), which
# is configured without the toolchain file and so is built with the build
# machine's compiler and FreeType.
#
# Included from src/kit. A native build without FreeType or the font leaves the
# library out (only the tests use it there) and says so.
set(TOVREL_EMOJI_FONT "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf" CACHE FILEPATH
  "Color emoji font with PNG bitmap strikes (Debian: fonts-noto-color-emoji)")
set(_tovrel_emoji_texts
  ${PROJECT_SOURCE_DIR}/src/app/texts.h
  ${PROJECT_SOURCE_DIR}/src/core/texts.h
  ${PROJECT_SOURCE_DIR}/src/core/bubble.cpp)

if(CMAKE_CROSSCOMPILING)
  if(NOT EXISTS "${TOVREL_EMOJI_FONT}")
    message(FATAL_ERROR "The color emoji font ${TOVREL_EMOJI_FONT} is missing (Debian: fonts-noto-color-emoji)")
  endif()
  include(ExternalProject)
  set(_tovrel_emoji_tool_dir ${PROJECT_BINARY_DIR}/host-tools/make_emoji_images)
  set(_tovrel_emoji_tool ${_tovrel_emoji_tool_dir}/make_emoji_images)
  ExternalProject_Add(make_emoji_images_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/make_emoji_images
    BINARY_DIR ${_tovrel_emoji_tool_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    # Its own build decides whether anything changed.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_tovrel_emoji_tool})
  set(_tovrel_emoji_tool_depends make_emoji_images_host ${_tovrel_emoji_tool})
else()
  find_package(Freetype QUIET)
  if(NOT Freetype_FOUND OR NOT EXISTS "${TOVREL_EMOJI_FONT}")
    message(STATUS "FreeType or ${TOVREL_EMOJI_FONT} missing: the emoji image tests are left out")
    return()
  endif()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make_emoji_images
                   ${PROJECT_BINARY_DIR}/tools/make_emoji_images)
  set(_tovrel_emoji_tool $<TARGET_FILE:make_emoji_images>)
  set(_tovrel_emoji_tool_depends make_emoji_images)
endif()

set(_tovrel_emoji_data ${CMAKE_CURRENT_BINARY_DIR}/emoji_image_data.cpp)
add_custom_command(OUTPUT ${_tovrel_emoji_data}
  COMMAND ${_tovrel_emoji_tool} ${TOVREL_EMOJI_FONT} ${_tovrel_emoji_data} ${_tovrel_emoji_texts}
  DEPENDS ${_tovrel_emoji_tool_depends} ${TOVREL_EMOJI_FONT} ${_tovrel_emoji_texts}
  COMMENT "Making the emoji images from ${TOVREL_EMOJI_FONT}"
  VERBATIM)

add_library(tovrel_emoji_images OBJECT
  ${PROJECT_SOURCE_DIR}/src/kit/win32/emoji_images.cpp
  ${PROJECT_SOURCE_DIR}/src/kit/win32/image_scaling.cpp
  ${_tovrel_emoji_data})
target_include_directories(tovrel_emoji_images PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tovrel_emoji_images PUBLIC PkgConfig::TCL PRIVATE tovrel_warnings)

unset(_tovrel_emoji_texts)
unset(_tovrel_emoji_tool)
unset(_tovrel_emoji_tool_dir)
unset(_tovrel_emoji_tool_depends)
unset(_tovrel_emoji_data)
