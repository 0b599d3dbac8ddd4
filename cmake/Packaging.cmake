# CPack over the install rules: `cpack` in a build folder makes the Debian package on
# Linux (cpack --preset package), and on Windows (cpack --preset windows) a zip of the
# programs and the setup program, both of the same files.
set(CPACK_PACKAGE_NAME tarvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brenic)
set(CPACK_PACKAGE_CONTACT "Tarvek developers <tarvek@brenic.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tarvek.example/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert WDQ analog recordings into C3D files")
# Debian shows the description as it is: lines of less than 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
Tarvek turns analog recordings stored as WDQ data files (EMG, force and
switch channels from a data logger) into C3D files, the exchange format that
motion-analysis packages read.

This package holds the desktop program tarvek and the command-line
converter tarvek-cli.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME tarvek-${PROJECT_VERSION}-windows-x86_64)
  # The setup program is a script of our own (cmake/nsis/NSIS.template.in) that CPack fills
  # with the installed files: CPack's own installs for all users, and its uninstaller would
  # delete the user's settings key.
  list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/nsis)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/nsis/CPackOptions.cmake)
  set(CPACK_NSIS_TARVEK_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/nsis)
  set(CPACK_NSIS_TARVEK_ICON ${PROJECT_SOURCE_DIR}/res/icons/tarvek.ico)
  set(CPACK_NSIS_TARVEK_WIZARD_BITMAP ${PROJECT_SOURCE_DIR}/res/windows/setup-wizard.bmp)
  if(TARGET tarvek)
    set(CPACK_NSIS_TARVEK_GUI 1)
  else()
    set(CPACK_NSIS_TARVEK_GUI 0)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt loads the SVG icon engine as a plugin, which no binary names: shlibdeps cannot see it.
  if(TARGET tarvek)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
  endif()
endif()

include(CPack)
