# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# Signing: with a key and a certificate in the environment (TOVREL_SIGN_KEY,
# TOVREL_SIGN_CERT; see packaging/windows/sign-file), tovrel.exe is signed in
# the staged tree before it is packed, and makensis signs the uninstaller
# before it packs it and the installer once it is written. Without them the
# packages are left unsigned; with only one of them cpack stops.
set(_tovrel_key "$ENV{TOVREL_SIGN_KEY}")
set(_tovrel_cert "$ENV{TOVREL_SIGN_CERT}")
if(_tovrel_key STREQUAL "" AND _tovrel_cert STREQUAL "")
  set(CPACK_TOVREL_NSIS_SIGNING "; Unsigned: no TOVREL_SIGN_KEY and TOVREL_SIGN_CERT were given.")
  set(CPACK_PRE_BUILD_SCRIPTS "")
elseif(_tovrel_key STREQUAL "" OR _tovrel_cert STREQUAL "")
  message(FATAL_ERROR "Signing needs both TOVREL_SIGN_KEY and TOVREL_SIGN_CERT; only one is set.")
else()
  set(_tovrel_sign "\"${CPACK_TOVREL_SIGN_FILE}\" \"%1\" \"${CPACK_PACKAGE_NAME}\" \"${CPACK_NSIS_URL_INFO_ABOUT}\"")
  set(CPACK_TOVREL_NSIS_SIGNING "!uninstfinalize '${_tovrel_sign}' = 0\n!finalize '${_tovrel_sign}' = 0")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_TOVREL_SIGN_PROGRAM_SCRIPT}")
endif()
