# Installation layout on Windows, the installer and the zip.
#
#   <dir>/bin/tovrel.exe        the program (icon and version as resources)
#   <dir>/bin/Tovrel.ico        its window icon, found beside the program file
#   <dir>/bin/tcl86.dll, tk86.dll, zlib1.dll, libfribidi-0.dll
#   <dir>/lib/tcl8.6, tcl8, tk8.6
#   <dir>/LICENSE.txt           the program's license
#   <dir>/LICENSE-emoji.txt     the font license of the emoji pictures in the program
#   <dir>/licenses/            the licenses of Tcl, Tk, curl, FriBidi, zlib,
#                               nlohmann/json and the compiler's runtime
#
# Tcl looks for its script library in <folder of tcl86.dll>/../lib, so the
# two folders travel together. Nothing else is needed beyond Windows' own DLLs.
set(_tovrel_sysroot "$ENV{TOVREL_WIN_SYSROOT}")

install(TARGETS tovrel RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico DESTINATION bin)
install(FILES ${_tovrel_sysroot}/bin/tcl86.dll ${_tovrel_sysroot}/bin/tk86.dll
              ${_tovrel_sysroot}/bin/zlib1.dll ${_tovrel_sysroot}/bin/libfribidi-0.dll
        DESTINATION bin)
install(DIRECTORY ${_tovrel_sysroot}/lib/tcl8.6 ${_tovrel_sysroot}/lib/tcl8
        DESTINATION lib)
install(DIRECTORY ${_tovrel_sysroot}/lib/tk8.6 DESTINATION lib
        PATTERN demos EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/emoji-license.txt DESTINATION .
        RENAME LICENSE-emoji.txt)
install(DIRECTORY ${_tovrel_sysroot}/share/licenses/ DESTINATION licenses)

# cpack --config <build-dir>/CPackConfig.cmake makes both:
#   Tovrel-<version>-win64.exe   NSIS installer, 64-bit, with an uninstaller
#                                (packaging/windows/NSIS.template.in)
#   Tovrel-<version>-win64.zip   the same tree, to unpack anywhere
# and signs their program files when the environment names a key and a
# certificate (packaging/windows/CPackOptions.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/WindowsProductTexts.cmake)
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME "${TOVREL_PRODUCT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${TOVREL_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gold coin bubble calculator (Persian)")
set(CPACK_PACKAGE_FILE_NAME "Tovrel-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tovrel")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_MODULE_PATH "${PROJECT_SOURCE_DIR}/packaging/windows")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/windows/CPackOptions.cmake")
set(CPACK_NSIS_PACKAGE_NAME "Tovrel")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Tovrel")
set(CPACK_NSIS_DISPLAY_NAME "Tovrel")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/assets/Tovrel.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/assets/Tovrel.ico")
set(CPACK_NSIS_URL_INFO_ABOUT "${TOVREL_MAKER_URL}")
# The template's own words and pictures.
set(CPACK_TOVREL_COPYRIGHT_EN "${TOVREL_COPYRIGHT_EN}")
set(CPACK_TOVREL_COPYRIGHT_FA "${TOVREL_COPYRIGHT_FA}")
set(CPACK_TOVREL_SETUP_DESCRIPTION_EN "${TOVREL_SETUP_DESCRIPTION_EN}")
set(CPACK_TOVREL_SETUP_DESCRIPTION_FA "${TOVREL_SETUP_DESCRIPTION_FA}")
set(CPACK_TOVREL_SIGN_FILE "${PROJECT_SOURCE_DIR}/packaging/windows/sign-file")
set(CPACK_TOVREL_SIGN_PROGRAM_SCRIPT "${PROJECT_SOURCE_DIR}/packaging/windows/SignProgram.cmake")

# The installer's pictures, drawn from the icon: the coin on the program's
# blue beside the welcome and finish pages, and in the pages' header; and its
# Persian texts.
find_program(TOVREL_MAGICK NAMES convert REQUIRED)
set(_tovrel_artwork ${PROJECT_BINARY_DIR}/installer-artwork)
set(CPACK_TOVREL_NSIS_WELCOME_BITMAP "${_tovrel_artwork}/welcome.bmp")
set(CPACK_TOVREL_NSIS_HEADER_BITMAP "${_tovrel_artwork}/header.bmp")
add_custom_command(
  OUTPUT ${CPACK_TOVREL_NSIS_WELCOME_BITMAP} ${CPACK_TOVREL_NSIS_HEADER_BITMAP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tovrel_artwork}
  COMMAND ${TOVREL_MAGICK} -size 164x314 "gradient:#1f6aa5-#144870"
          ( ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico[5] ) -gravity north -geometry +0+48 -composite
          -alpha off -type TrueColor BMP3:${CPACK_TOVREL_NSIS_WELCOME_BITMAP}
  COMMAND ${TOVREL_MAGICK} -size 150x57 xc:white
          ( ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico[3] ) -gravity center -composite
          -alpha off -type TrueColor BMP3:${CPACK_TOVREL_NSIS_HEADER_BITMAP}
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico
  COMMENT "Drawing the installer's pictures"
  VERBATIM)

# NSIS's Persian texts, each in a right-to-left embedding.
find_path(TOVREL_NSIS_LANGUAGES Farsi.nlf
  PATHS /usr/share/nsis/Contrib /usr/local/share/nsis/Contrib PATH_SUFFIXES "Language files"
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CPACK_TOVREL_NSIS_FARSI_DIR "${PROJECT_BINARY_DIR}/installer-farsi")
set(_tovrel_make_farsi ${PROJECT_SOURCE_DIR}/packaging/windows/make-farsi-language)
add_custom_command(
  OUTPUT ${CPACK_TOVREL_NSIS_FARSI_DIR}/Farsi.nlf ${CPACK_TOVREL_NSIS_FARSI_DIR}/Farsi.nsh
  COMMAND ${_tovrel_make_farsi} ${TOVREL_NSIS_LANGUAGES} ${CPACK_TOVREL_NSIS_FARSI_DIR}
  DEPENDS ${_tovrel_make_farsi} ${TOVREL_NSIS_LANGUAGES}/Farsi.nlf ${TOVREL_NSIS_LANGUAGES}/Farsi.nsh
  COMMENT "Writing the installer's Persian texts"
  VERBATIM)
add_custom_target(installer_artwork ALL
  DEPENDS ${CPACK_TOVREL_NSIS_WELCOME_BITMAP} ${CPACK_TOVREL_NSIS_HEADER_BITMAP}
          ${CPACK_TOVREL_NSIS_FARSI_DIR}/Farsi.nlf ${CPACK_TOVREL_NSIS_FARSI_DIR}/Farsi.nsh)

include(CPack)
