# Read by cpack for each package it makes: the setup program's own file name.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "tarvek-${CPACK_PACKAGE_VERSION}-setup")
endif()
