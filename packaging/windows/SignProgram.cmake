# Run by cpack once the tree is staged and before it is packed
# (CPACK_PRE_BUILD_SCRIPTS): signs the program file, so that the installer and
# the zip carry the signed one.
set(_tovrel_program "${CPACK_TEMPORARY_DIRECTORY}/bin/tovrel.exe")
if(NOT EXISTS "${_tovrel_program}")
  message(FATAL_ERROR "No program file to sign at ${_tovrel_program}")
endif()
execute_process(
  COMMAND "${CPACK_TOVREL_SIGN_FILE}" "${_tovrel_program}" "${CPACK_PACKAGE_NAME}"
          "${CPACK_NSIS_URL_INFO_ABOUT}"
  RESULT_VARIABLE _tovrel_result)
if(NOT _tovrel_result EQUAL 0)
  message(FATAL_ERROR "Signing ${_tovrel_program} failed")
endif()
