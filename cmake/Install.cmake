# Installation layout and the Debian package.
#
#   <prefix>/lib/tovrel/tovrel          the program
#   <prefix>/lib/tovrel/Tovrel.ico      its window icon, found beside the program file
#   <prefix>/bin/tovrel                 relative symbolic link to ../lib/tovrel/tovrel
#   <prefix>/share/applications/example.kestanor.tovrel.desktop
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/tovrel.png
#   <prefix>/share/metainfo/example.kestanor.tovrel.metainfo.xml   for software centres
#   <prefix>/share/man/man1/tovrel.1.gz
#   <prefix>/share/doc/tovrel/copyright, changelog.gz              as Debian asks
#
# The program resolves its own file through links to find the icon, so the
# link in bin/ is enough for the menu and the shell to start it.
include(GNUInstallDirs)

# A demo build trusts a test CA; it installs nothing and makes no package.
if(TOVREL_DEMO)
  return()
endif()

set(TOVREL_INSTALL_PROGRAMDIR "${CMAKE_INSTALL_LIBDIR}/tovrel" CACHE STRING
  "Private directory, relative to the prefix, holding the program and its icon")

# Directories the install creates get 0755 whatever the umask of the packager.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tovrel RUNTIME DESTINATION ${TOVREL_INSTALL_PROGRAMDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/Tovrel.ico DESTINATION ${TOVREL_INSTALL_PROGRAMDIR})
# The menu entry is named for the software centres' component id.
set(TOVREL_COMPONENT_ID "example.kestanor.tovrel")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TOVREL_COMPONENT_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  FILES_MATCHING PATTERN "tovrel.png")

# The documents: the metainfo and the manual page carry the build's
# addresses, the copyright file the license text of LICENSE.
set(TOVREL_RELEASE_DATE "2026-12-17")
set(_tovrel_docs ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/${TOVREL_COMPONENT_ID}.metainfo.xml.in
  ${_tovrel_docs}/${TOVREL_COMPONENT_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tovrel.1.in ${_tovrel_docs}/tovrel.1 @ONLY)
# The copyright file in DEP-5 form. Its license texts are indented by one
# blank, an empty line written as " .".
function(tovrel_dep5_text out text)
  string(STRIP "${text}" text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/packaging/gcc-runtime-exception.txt)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _tovrel_license)
string(FIND "${_tovrel_license}" "Permission is hereby granted" _tovrel_start)
if(_tovrel_start LESS 0)
  message(FATAL_ERROR "tovrel: LICENSE does not hold the MIT permission notice")
endif()
string(SUBSTRING "${_tovrel_license}" ${_tovrel_start} -1 _tovrel_license)
tovrel_dep5_text(TOVREL_LICENSE_TEXT "${_tovrel_license}")

# The program file holds more than Tovrel's own code: the JSON reader's
# header-only library always, and, when they are linked in, libcurl and the
# C++ runtime. Its paragraph names each with its holders and license.
set(TOVREL_PROGRAM_FILE "${TOVREL_INSTALL_PROGRAMDIR}/tovrel")
string(REGEX REPLACE "^/+" "" TOVREL_PROGRAM_FILE "usr/${TOVREL_PROGRAM_FILE}")
set(TOVREL_PROGRAM_HOLDERS "2026 Kestanor\n 2013-2022 Niels Lohmann\n 2009 Florian Loitsch\n 2008-2009 Bjoern Hoehrmann <bjoern@hoehrmann.de>")
set(TOVREL_PROGRAM_LICENSE "Expat")
set(_tovrel_parts "nlohmann/json ${nlohmann_json_VERSION} (header-only, Expat)")
set(TOVREL_MORE_LICENSES "")
if(NOT TOVREL_SYSTEM_CURL AND EXISTS "${TOVREL_CURL_ROOT}/COPYING")
  file(READ "${TOVREL_CURL_ROOT}/COPYING" _tovrel_curl_license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*\n[^\n]*)" _tovrel_curl_holder "${_tovrel_curl_license}")
  string(REPLACE "\n" "\n " _tovrel_curl_holder "${CMAKE_MATCH_1}")
  string(APPEND TOVREL_PROGRAM_HOLDERS "\n ${_tovrel_curl_holder}")
  string(APPEND TOVREL_PROGRAM_LICENSE " and curl")
  list(APPEND _tovrel_parts "libcurl ${CURL_VERSION}, built from Debian's curl source package (curl)")
  string(FIND "${_tovrel_curl_license}" "Permission to use" _tovrel_start)
  string(SUBSTRING "${_tovrel_curl_license}" ${_tovrel_start} -1 _tovrel_curl_license)
  tovrel_dep5_text(_tovrel_curl_license "${_tovrel_curl_license}")
  string(APPEND TOVREL_MORE_LICENSES "\nLicense: curl\n${_tovrel_curl_license}\n")
endif()
if(TOVREL_STATIC_CXX_RUNTIME)
  set(_tovrel_gcc "GPL-3+ with GCC-Runtime-Library exception")
  string(REGEX MATCH "^[0-9]+" _tovrel_gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
  string(APPEND TOVREL_PROGRAM_HOLDERS "\n 1988-2022 Free Software Foundation, Inc.")
  string(APPEND TOVREL_PROGRAM_LICENSE " and ${_tovrel_gcc}")
  list(APPEND _tovrel_parts "the C++ runtime of GCC ${_tovrel_gcc_major}, libstdc++ and libgcc (${_tovrel_gcc})")
  file(READ ${PROJECT_SOURCE_DIR}/packaging/gcc-runtime-exception.txt _tovrel_exception)
  tovrel_dep5_text(_tovrel_gcc_text "This program is free software; you can redistribute it and/or modify
it under the terms of the GNU General Public License as published by
the Free Software Foundation; either version 3, or (at your option)
any later version.

This program is distributed in the hope that it will be useful,
but WITHOUT ANY WARRANTY; without even the implied warranty of
MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
GNU General Public License for more details.

On Debian systems, the complete text of version 3 of the GNU General
Public License can be found in /usr/share/common-licenses/GPL-3.

${_tovrel_exception}")
  string(APPEND TOVREL_MORE_LICENSES "\nLicense: ${_tovrel_gcc}\n${_tovrel_gcc_text}\n")
endif()
list(LENGTH _tovrel_parts _tovrel_count)
# Joined by a stand-in for ";", which CMake would read as a list separator.
list(JOIN _tovrel_parts "<semicolon> " _tovrel_parts)
if(_tovrel_count GREATER 1)
  set(_tovrel_parts "The program file links in: ${_tovrel_parts}.")
else()
  set(_tovrel_parts "The program file compiles in ${_tovrel_parts}.")
endif()
# A Comment field's lines stay under 80 columns like the rest of the file.
string(REPLACE " " ";" _tovrel_words "${_tovrel_parts}")
set(TOVREL_PROGRAM_COMMENT "")
set(_tovrel_line "")
foreach(_tovrel_word IN LISTS _tovrel_words)
  string(LENGTH "${_tovrel_line} ${_tovrel_word}" _tovrel_length)
  if(_tovrel_line AND _tovrel_length GREATER 72)
    string(APPEND TOVREL_PROGRAM_COMMENT "${_tovrel_line}\n ")
    set(_tovrel_line "${_tovrel_word}")
  elseif(_tovrel_line)
    string(APPEND _tovrel_line " ${_tovrel_word}")
  else()
    set(_tovrel_line "${_tovrel_word}")
  endif()
endforeach()
string(APPEND TOVREL_PROGRAM_COMMENT "${_tovrel_line}")
string(REPLACE "<semicolon>" ";" TOVREL_PROGRAM_COMMENT "${TOVREL_PROGRAM_COMMENT}")
unset(_tovrel_words)
unset(_tovrel_word)
unset(_tovrel_line)
unset(_tovrel_length)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${_tovrel_docs}/copyright @ONLY)

# Debian wants both compressed at the highest level and without a time stamp.
find_program(TOVREL_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${_tovrel_docs}/tovrel.1.gz
  COMMAND ${TOVREL_GZIP} -9nkf ${_tovrel_docs}/tovrel.1
  DEPENDS ${_tovrel_docs}/tovrel.1 VERBATIM)
add_custom_command(OUTPUT ${_tovrel_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${_tovrel_docs}/changelog
  COMMAND ${TOVREL_GZIP} -9nf ${_tovrel_docs}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(tovrel_documents ALL DEPENDS ${_tovrel_docs}/tovrel.1.gz ${_tovrel_docs}/changelog.gz)

install(FILES ${_tovrel_docs}/${TOVREL_COMPONENT_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_tovrel_docs}/tovrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_tovrel_docs}/copyright ${_tovrel_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where lintian's verdict does not fit, the package says why.
set(TOVREL_CURL_OVERRIDE "")
if(NOT TOVREL_SYSTEM_CURL)
  string(JOIN "\n" TOVREL_CURL_OVERRIDE
    "# libcurl is linked in on purpose: Debian's shared libcurl loads Kerberos,"
    "# LDAP, RTMP, SSH and HTTP/2 at start for a program that only makes HTTPS"
    "# GETs."
    "tovrel: embedded-library curl [${TOVREL_PROGRAM_FILE}]")
endif()
set(TOVREL_TCL_TK_OVERRIDE "")
if(TOVREL_STATIC_TCL_TK)
  string(JOIN "\n" TOVREL_TCL_TK_OVERRIDE
    "# Tcl is linked in for a shorter start; the misspelling is in its own message."
    "tovrel: spelling-error-in-binary postive positive [${TOVREL_PROGRAM_FILE}]"
    "# Tcl is linked in for a shorter start; the misspelling is in its own message."
    "tovrel: spelling-error-in-binary proccess process [${TOVREL_PROGRAM_FILE}]")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in ${_tovrel_docs}/lintian-overrides @ONLY)
install(FILES ${_tovrel_docs}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tovrel)
unset(_tovrel_docs)
unset(_tovrel_license)
unset(_tovrel_start)
unset(_tovrel_parts)
unset(_tovrel_count)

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
  "datadir=${CMAKE_INSTALL_DATADIR}\n"
  "mandir=${CMAKE_INSTALL_MANDIR}\n"
  "docdir=${CMAKE_INSTALL_DOCDIR}\n"
  "component=${TOVREL_COMPONENT_ID}\n"
  "release_date=${TOVREL_RELEASE_DATE}\n"
  "price_domain=${TOVREL_PRICE_DOMAIN}\n"
  "status_url=${TOVREL_STATUS_URL}\n"
  "maker_url=${TOVREL_MAKER_URL}\n"
  "system_curl=${TOVREL_SYSTEM_CURL}\n"
  "static_cxx_runtime=${TOVREL_STATIC_CXX_RUNTIME}\n")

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
# The package is made as Debian makes its own (cmake/CPackDeb*.cmake):
# the program stripped of its symbols and of the .comment and .note sections,
# every file time that of the last commit, and an Installed-Size that counts
# the program once (CPack follows the bin/ link and counts it twice).
set(CPACK_STRIP_FILES OFF)
set(CPACK_TOVREL_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_TOVREL_RELEASE_DATE "${TOVREL_RELEASE_DATE}")
set(CPACK_TOVREL_PROGRAM "${TOVREL_INSTALL_PROGRAMDIR}/tovrel")
set(CPACK_TOVREL_STRIP "${CMAKE_STRIP}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/CPackDebTime.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/CPackDebStrip.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/CPackDebSize.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kestanor <tovrel@kestanor.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOVREL_MAKER_URL}")
# Tk, OpenSSL (which the static libcurl uses) and FriBidi come from
# dpkg-shlibdeps (the C++ runtime is linked in); the fonts give the Persian
# text, the emoji, the Arial substitute and DejaVu Sans, which draws what the
# others lack (the U+FFFD on the action buttons); the price reads trust the
# certificates in /etc/ssl/certs alone.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "ca-certificates, fonts-dejavu-core, fonts-noto-color-emoji, fonts-farsiweb, fonts-liberation2")
# Tcl and Tk linked in still read their scripts from libtcl8.6 and libtk8.6,
# and Tk's script accepts only its own release: the packages of that release.
if(TOVREL_STATIC_TCL_TK)
  string(REGEX MATCH "^([0-9]+\\.[0-9]+)\\.([0-9]+)" _tovrel_tk_release "${TK_VERSION}")
  math(EXPR _tovrel_tk_next "${CMAKE_MATCH_2} + 1")
  foreach(package libtcl8.6 libtk8.6)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package} (>= ${_tovrel_tk_release}), "
      "${package} (<< ${CMAKE_MATCH_1}.${_tovrel_tk_next})")
  endforeach()
endif()
# xdg-open starts the browser for the maker's page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
