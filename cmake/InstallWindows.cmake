# Installation layout on Windows, the installer and the zip.
#
#   <dir>/bin/tovrel.exe        the program (icon and version as resources)
#   <dir>/bin/Tovrel.ico        its window icon, found beside the program file
#   <dir>/bin/tcl86.dll, tk86.dll, zlib1.dll
#   <dir>/lib/tcl8.6, tcl8, tk8.6
#   <dir>/LICENSE.txt           the program's license
#   <dir>/LICENSE-emoji.txt     the font license of the emoji pictures in the program
#
# Tcl looks for its script library in <folder of tcl86.dll>/../lib, so the
# two folders travel together. Nothing else is needed beyond Windows' own DLLs.
set(_tovrel_sysroot "$ENV{TOVREL_WIN_SYSROOT}")

install(TARGETS tovrel RUNTIME DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico DESTINATION bin)
install(FILES ${_tovrel_sysroot}/bin/tcl86.dll ${_tovrel_sysroot}/bin/tk86.dll
              ${_tovrel_sysroot}/bin/zlib1.dll
        DESTINATION bin)
install(DIRECTORY ${_tovrel_sysroot}/lib/tcl8.6 ${_tovrel_sysroot}/lib/tcl8
        DESTINATION lib)
install(DIRECTORY ${_tovrel_sysroot}/lib/tk8.6 DESTINATION lib
        PATTERN demos EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/emoji-license.txt DESTINATION .
        RENAME LICENSE-emoji.txt)

# cpack --config <build-dir>/CPackConfig.cmake makes both:
#   Tovrel-<version>-win64.exe   NSIS installer, 64-bit, with an uninstaller
#   Tovrel-<version>-win64.zip   the same tree, to unpack anywhere
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME "Tovrel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kestanor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gold coin bubble calculator (Persian)")
set(CPACK_PACKAGE_FILE_NAME "Tovrel-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tovrel")
set(CPACK_STRIP_FILES ON)
# A Start-menu entry "Tovrel" for bin\tovrel.exe; its icon is the program's own.
set(CPACK_PACKAGE_EXECUTABLES "tovrel" "Tovrel")

set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# Debian's makensis writes 32-bit installers unless told otherwise; a 64-bit
# one installs into the 64-bit Program Files and registry view.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_PACKAGE_NAME "Tovrel")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Tovrel")
set(CPACK_NSIS_DISPLAY_NAME "Tovrel")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/assets/Tovrel.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/assets/Tovrel.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\tovrel.exe")
set(CPACK_NSIS_URL_INFO_ABOUT "${TOVREL_MAKER_URL}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

include(CPack)
