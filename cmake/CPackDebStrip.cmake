# Run by cpack on the staged files before it packages them: strips the
# program as dh_strip does, of its symbols and of the .comment and .note
# sections, which hold the compiler's version and nothing a user needs.
set(_tovrel_program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TOVREL_PROGRAM}")
if(NOT EXISTS "${_tovrel_program}")
  message(FATAL_ERROR "tovrel: no program to strip at ${_tovrel_program}")
endif()
execute_process(COMMAND "${CPACK_TOVREL_STRIP}" --remove-section=.comment --remove-section=.note
  "${_tovrel_program}" COMMAND_ERROR_IS_FATAL ANY)
