find_package(PkgConfig REQUIRED)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
# Debian's tcl8.6-dev and tk8.6-dev name their modules by version; the plain
# names come from tcl-dev and tk-dev, and from the Windows sysroot.
pkg_search_module(TCL REQUIRED IMPORTED_TARGET tcl8.6 tcl)
pkg_search_module(TK REQUIRED IMPORTED_TARGET tk8.6 tk)
if(NOT WIN32)
  # The floor the start-up is measured against, and the HTTPS stacks' baseline,
  # keep the shared libraries every embedded-Tk program gets by default.
  pkg_search_module(TK_SHARED REQUIRED IMPORTED_TARGET tk8.6 tk)
  # Debian's tcl8.6-dev and tk8.6-dev ship the same builds as archives: linked
  # in, the start saves the dynamic loader's work on two large libraries (their
  # relocations and symbol look-ups) and their unused pages. Tcl and Tk still
  # read their scripts from /usr/share/tcltk, which libtcl8.6 and libtk8.6
  # install, and must be the version of those scripts (Tk's own check). A
  # distribution build links the shared libraries (debian/rules), so that a
  # fix to them reaches the program without rebuilding it.
  include(CMakeDependentOption)
  cmake_dependent_option(TOVREL_STATIC_TCL_TK "Link Tcl and Tk from their static libraries"
    ON "NOT CMAKE_CXX_FLAGS MATCHES \"-fsanitize\"" OFF)
  if(TOVREL_STATIC_TCL_TK)
    find_library(TOVREL_TCL_ARCHIVE NAMES libtcl8.6.a HINTS ${TCL_LIBRARY_DIRS} NO_CACHE)
    find_library(TOVREL_TK_ARCHIVE NAMES libtk8.6.a HINTS ${TK_LIBRARY_DIRS} NO_CACHE)
    # Debian builds Tk against Tcl's stubs table even in its archive.
    find_library(TOVREL_TCL_STUB_ARCHIVE NAMES libtclstub8.6.a HINTS ${TCL_LIBRARY_DIRS} NO_CACHE)
    find_library(TOVREL_TK_STUB_ARCHIVE NAMES libtkstub8.6.a HINTS ${TK_LIBRARY_DIRS} NO_CACHE)
    if(NOT TOVREL_TCL_ARCHIVE OR NOT TOVREL_TK_ARCHIVE OR NOT TOVREL_TCL_STUB_ARCHIVE
       OR NOT TOVREL_TK_STUB_ARCHIVE)
      message(FATAL_ERROR "libtcl8.6.a or libtk8.6.a not found (Debian: tcl8.6-dev, tk8.6-dev); "
        "configure with -DTOVREL_STATIC_TCL_TK=OFF to link the shared libraries")
    endif()
    # What the archives call, from their pkg-config files' private libraries,
    # linked shared (Xft, fontconfig, X11, zlib, ...).
    set(_tovrel_tk_uses ${TK_STATIC_LIBRARIES})
    list(FILTER _tovrel_tk_uses EXCLUDE REGEX "^t(cl|k)(stub)?8\\.6$")
    list(REMOVE_DUPLICATES _tovrel_tk_uses)
    # Everything in the build that links Tcl or Tk gets the same copy: a
    # process with both a static and a shared Tk would run two halves of one.
    # Tcl's target carries Tk's archive as well, ahead of Tcl's, since the kit
    # names Tcl before Tk; an archive's members are linked only when called.
    set_property(TARGET PkgConfig::TCL PROPERTY INTERFACE_LINK_LIBRARIES
      ${TOVREL_TK_ARCHIVE} ${TOVREL_TK_STUB_ARCHIVE} ${TOVREL_TCL_ARCHIVE}
      ${TOVREL_TCL_STUB_ARCHIVE} ${_tovrel_tk_uses})
    set_property(TARGET PkgConfig::TK PROPERTY INTERFACE_LINK_LIBRARIES PkgConfig::TCL)
    unset(_tovrel_tk_uses)
  endif()
endif()
if(WIN32)
  find_package(CURL REQUIRED)
else()
  # Debian's shared libcurl loads and initialises Kerberos, LDAP, RTMP, SSH,
  # HTTP/2 and more at exec; the program links a static build of Debian's curl
  # sources on OpenSSL and zlib alone instead (scripts/linux-curl, cached).
  option(TOVREL_SYSTEM_CURL "Link the system's shared libcurl instead of the minimal static build" OFF)
  if(TOVREL_SYSTEM_CURL)
    find_package(CURL REQUIRED)
  else()
    # The script answers at once when its cached build is current.
    set(TOVREL_CURL_ROOT "" CACHE PATH "Install prefix of a static libcurl to use (empty: scripts/linux-curl's)")
    if(NOT TOVREL_CURL_ROOT)
      execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/linux-curl
        OUTPUT_VARIABLE _tovrel_curl_out RESULT_VARIABLE _tovrel_curl_result)
      if(NOT _tovrel_curl_result EQUAL 0)
        message(FATAL_ERROR "scripts/linux-curl failed; run scripts/setup-deps first, "
          "or configure with -DTOVREL_SYSTEM_CURL=ON to link the system's libcurl")
      endif()
      string(STRIP "${_tovrel_curl_out}" _tovrel_curl_out)
      string(REGEX REPLACE ".*\n" "" TOVREL_CURL_ROOT "${_tovrel_curl_out}")
    endif()
    # A new build lands in a new directory: look again each time.
    unset(CURL_DIR CACHE)
    find_package(CURL 7.88 CONFIG REQUIRED PATHS ${TOVREL_CURL_ROOT} NO_DEFAULT_PATH)
  endif()
endif()
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)
# libcurl's TLS library off Windows: the client holds its TLS floor through
# it, and the in-process HTTPS test server is built on it.
if(NOT WIN32)
  find_package(OpenSSL REQUIRED)
endif()
if(TOVREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TOVREL_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
