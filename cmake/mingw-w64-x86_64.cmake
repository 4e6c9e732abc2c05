# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads), against
# the sysroot that scripts/windows-deps prepares, and tests run under wine64.
#
# The sysroot is taken from TOVREL_WIN_SYSROOT in the environment; without it
# the script is run here (it returns at once when the sysroot is cached). The
# environment variable is set for the rest of the configure run, so the
# try-compile projects, which read this file again, find it without a second run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_tovrel_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_tovrel_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_tovrel_host}-g++-posix)
set(CMAKE_RC_COMPILER ${_tovrel_host}-windres)

if(NOT DEFINED ENV{TOVREL_WIN_SYSROOT})
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-deps
    OUTPUT_VARIABLE _tovrel_output
    RESULT_VARIABLE _tovrel_result)
  if(NOT _tovrel_result EQUAL 0)
    message(FATAL_ERROR "scripts/windows-deps failed (${_tovrel_result})")
  endif()
  string(STRIP "${_tovrel_output}" _tovrel_output)
  string(REGEX REPLACE ".*\n" "" _tovrel_output "${_tovrel_output}")
  set(ENV{TOVREL_WIN_SYSROOT} "${_tovrel_output}")
endif()
set(TOVREL_WIN_SYSROOT "$ENV{TOVREL_WIN_SYSROOT}")
if(NOT EXISTS "${TOVREL_WIN_SYSROOT}/.complete")
  message(FATAL_ERROR "No complete Windows sysroot at '${TOVREL_WIN_SYSROOT}'")
endif()

set(CMAKE_FIND_ROOT_PATH "${TOVREL_WIN_SYSROOT}" /usr/${_tovrel_host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${TOVREL_WIN_SYSROOT}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C and C++ runtimes are linked in, so the program needs no compiler DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under Wine, through a wrapper that gives them a private prefix and display.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run --sysroot
    ${TOVREL_WIN_SYSROOT})
