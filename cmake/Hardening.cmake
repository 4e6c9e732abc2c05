# The hardening a Debian build gets from dpkg-buildflags with hardening=+all:
# stack protector, fortified libc calls, read-only relocations bound at start,
# a position-independent program; and stack clash protection, which newer
# Debian releases add too. (Control-flow protection is left out: Debian 12's
# C runtime start files and static libstdc++ carry no IBT marking, so the
# program could not be marked whatever its own objects say.) A distribution's
# build (debian/rules) passes its own flags and turns this off.
#
# Windows builds and sanitizer builds go without: mingw's stack protector needs
# libssp, and the sanitizers replace the fortified calls with their own.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(_tovrel_can_harden OFF)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(_tovrel_can_harden ON)
endif()
option(TOVREL_HARDENING "Compile and link with Debian's hardening flags" ${_tovrel_can_harden})
unset(_tovrel_can_harden)

if(TOVREL_HARDENING)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  check_cxx_compiler_flag(-fstack-clash-protection TOVREL_HAS_STACK_CLASH_PROTECTION)
  if(TOVREL_HAS_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
  # Fortification needs the optimiser; a compiler that fortifies by default
  # may do so at another level, hence the -U first.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
