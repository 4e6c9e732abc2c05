# High warnings everywhere; they fail the build only where CI asks for it.
add_library(tovrel_warnings INTERFACE)
target_compile_options(tovrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  $<$<BOOL:${TOVREL_WARNINGS_AS_ERRORS}>:-Werror>)
