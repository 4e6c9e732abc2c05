# High warnings everywhere; they fail the build only where CI asks for it.
# Designated initializers leave the other options at their defaults on purpose,
# so -Wmissing-field-initializers is off.
add_library(tovrel_warnings INTERFACE)
target_compile_options(tovrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wno-missing-field-initializers -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  $<$<BOOL:${TOVREL_WARNINGS_AS_ERRORS}>:-Werror>)
# GCC 12 reports "literal" + std::string as overlapping copies at -O2 (GCC bug
# 105329), a false positive.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tovrel_warnings INTERFACE -Wno-restrict)
endif()
