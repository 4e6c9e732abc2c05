# Installation layout and the Debian package.
#
#   <prefix>/lib/tovrel/tovrel          the program
#   <prefix>/lib/tovrel/Tovrel.ico      its window icon, found beside the program file
#   <prefix>/bin/tovrel                 relative symbolic link to ../lib/tovrel/tovrel
#   <prefix>/share/applications/tovrel.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/tovrel.png
#
# The program resolves its own file through links to find the icon, so the
# link in bin/ is enough for the menu and the shell to start it.
include(GNUInstallDirs)

add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)

if(NOT TARGET tovrel)
  return()
endif()

set(TOVREL_INSTALL_PROGRAMDIR "${CMAKE_INSTALL_LIBDIR}/tovrel" CACHE STRING
  "Private directory, relative to the prefix, holding the program and its icon")

# Directories the install creates get 0755 whatever the umask of the packager.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tovrel RUNTIME DESTINATION ${TOVREL_INSTALL_PROGRAMDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico DESTINATION ${TOVREL_INSTALL_PROGRAMDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tovrel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  FILES_MATCHING PATTERN "tovrel.png")

# The link in bin/ is relative, so the tree works wherever it is unpacked
# (DESTDIR staging, the package, a chroot).
if(IS_ABSOLUTE "${TOVREL_INSTALL_PROGRAMDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  message(FATAL_ERROR "tovrel: CMAKE_INSTALL_BINDIR and TOVREL_INSTALL_PROGRAMDIR must be relative to the prefix")
endif()
file(RELATIVE_PATH _tovrel_link_target
  "/${CMAKE_INSTALL_BINDIR}" "/${TOVREL_INSTALL_PROGRAMDIR}/tovrel")
install(CODE "
  set(_tovrel_bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  message(STATUS \"Installing: \${_tovrel_bindir}/tovrel -> ${_tovrel_link_target}\")
  file(MAKE_DIRECTORY \"\${_tovrel_bindir}\")
  file(CREATE_LINK \"${_tovrel_link_target}\" \"\${_tovrel_bindir}/tovrel\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_tovrel_bindir}/tovrel\")
")
unset(_tovrel_link_target)

set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

# The package check under tests/packaging reads the layout from here, since
# the tests are configured before this file is included.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/install_layout.txt
  "version=${PROJECT_VERSION}\n"
  "prefix=${CPACK_PACKAGING_INSTALL_PREFIX}\n"
  "bindir=${CMAKE_INSTALL_BINDIR}\n"
  "programdir=${TOVREL_INSTALL_PROGRAMDIR}\n"
  "datadir=${CMAKE_INSTALL_DATADIR}\n")

# Debian package: cpack --config <build-dir>/CPackConfig.cmake -G DEB
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tovrel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kestanor")
set(CPACK_PACKAGE_CONTACT "Kestanor <tovrel@kestanor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gold coin bubble calculator (Persian)")
# Lines of the long description stay under 80 columns, as Debian asks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tovrel shows how far the market price of an Iranian gold coin lies above"
  "or below the worth of the gold it contains. It reads the world gold price,"
  "the dollar rate and the coin prices from a public price feed, or takes"
  "them typed in by hand, and shows the coin's real price, the bubble in"
  "tomans and in percent, a verdict and a colored gauge. The interface is"
  "in Persian.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestanor <tovrel@kestanor.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOVREL_MAKER_URL}")
# Tk, libcurl, FriBidi and the C++ runtime come from dpkg-shlibdeps; the fonts
# give the Persian text, the emoji and the Arial substitute.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, fonts-farsiweb, fonts-liberation2")
# xdg-open starts the browser for the maker's page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
