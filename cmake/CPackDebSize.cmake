# Run by cpack on the finished package: CPack's Installed-Size follows the
# bin/ link and counts the program twice. The package is unpacked, its size
# counted as dpkg-gencontrol counts it (each file and link its size in whole
# KiB plus one, each directory one), and packed again by dpkg-deb, which keeps
# the file times at SOURCE_DATE_EPOCH and the owner root.
foreach(_tovrel_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _tovrel_deb MATCHES "\\.deb$")
    continue()
  endif()
  set(_tovrel_tree "${_tovrel_deb}.tree")
  file(REMOVE_RECURSE "${_tovrel_tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${_tovrel_deb}" "${_tovrel_tree}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE _tovrel_entries LIST_DIRECTORIES true RELATIVE "${_tovrel_tree}" "${_tovrel_tree}/*")
  set(_tovrel_size 1)
  foreach(_tovrel_entry IN LISTS _tovrel_entries)
    if(_tovrel_entry MATCHES "^DEBIAN(/|$)")
      continue()
    endif()
    set(_tovrel_entry "${_tovrel_tree}/${_tovrel_entry}")
    if(FALSE)
    elseif(IS_SYMLINK "${_tovrel_entry}")
      file(READ_SYMLINK "${_tovrel_entry}" _tovrel_target)
      string(LENGTH "${_tovrel_target}" _tovrel_bytes)
      math(EXPR _tovrel_size "${_tovrel_size} + ${_tovrel_bytes} / 1024 + 1")
    elseif(IS_DIRECTORY "${_tovrel_entry}")
      math(EXPR _tovrel_size "${_tovrel_size} + 1")
    else()
      file(SIZE "${_tovrel_entry}" _tovrel_bytes)
      math(EXPR _tovrel_size "${_tovrel_size} + ${_tovrel_bytes} / 1024 + 1")
    endif()
  endforeach()
  file(READ "${_tovrel_tree}/DEBIAN/control" _tovrel_control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+" "\nInstalled-Size: ${_tovrel_size}"
    _tovrel_control "${_tovrel_control}")
  file(WRITE "${_tovrel_tree}/DEBIAN/control" "${_tovrel_control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${_tovrel_tree}" "${_tovrel_deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${_tovrel_tree}")
endforeach()
