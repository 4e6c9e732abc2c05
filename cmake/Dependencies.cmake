find_package(PkgConfig REQUIRED)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
# Debian's tcl8.6-dev and tk8.6-dev name their modules by version; the plain
# names come from tcl-dev and tk-dev, and from the Windows sysroot.
pkg_search_module(TCL REQUIRED IMPORTED_TARGET tcl8.6 tcl)
pkg_search_module(TK REQUIRED IMPORTED_TARGET tk8.6 tk)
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
