# Read by cpack before it packages: every time in the package is that of the
# last commit, as SOURCE_DATE_EPOCH asks, so that two packages of one commit
# are the same bytes. A SOURCE_DATE_EPOCH already set wins; a tree without
# its history takes the release date.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_TOVREL_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _tovrel_epoch RESULT_VARIABLE _tovrel_result
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _tovrel_result EQUAL 0 OR NOT _tovrel_epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND date -u -d "${CPACK_TOVREL_RELEASE_DATE}" +%s
      OUTPUT_VARIABLE _tovrel_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${_tovrel_epoch}")
endif()
