# Fails when a file of the app layer includes Tk or Xlib: the window works
# through the kit alone. Run with -DAPP_DIR=<dir> -DSTAMP=<file>.
file(GLOB app_files "${APP_DIR}/*.h" "${APP_DIR}/*.cpp" "${APP_DIR}/*.in")
foreach(app_file IN LISTS app_files)
  file(STRINGS "${app_file}" offending REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](tk\\.h|tkInt|X11/)")
  if(offending)
    message(FATAL_ERROR "${app_file} includes Tk or Xlib (${offending}); use the kit instead")
  endif()
endforeach()
file(TOUCH "${STAMP}")
