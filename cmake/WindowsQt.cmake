# The Qt that tools/windows-qt cross-builds (static, MinGW-w64), for the desktop program of a
# Windows cross build: its libraries from its prefix, the host tools (moc, rcc, uic) from
# Debian's Qt of the same version.
if(DEFINED TARVEK_BUILD_GUI AND NOT TARVEK_BUILD_GUI)
  return()
endif()
if(DEFINED ENV{TARVEK_CACHE})
  set(strCache "$ENV{TARVEK_CACHE}")
else()
  set(strCache "$ENV{HOME}/.cache/tarvek")
endif()
set(TARVEK_WINDOWS_QT "${strCache}/qt-mingw-static" CACHE PATH "The Qt of tools/windows-qt")
if(NOT EXISTS "${TARVEK_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "No Qt for MinGW-w64 in ${TARVEK_WINDOWS_QT}: run tools/windows-qt first "
                      "(it builds one, 30 minutes or more the first time), or configure with "
                      "-DTARVEK_BUILD_GUI=OFF for the library and tarvek-cli alone.")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${TARVEK_WINDOWS_QT}")
list(APPEND CMAKE_PREFIX_PATH "${TARVEK_WINDOWS_QT}")
set(QT_HOST_PATH /usr CACHE PATH "Where the Qt host tools are")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake CACHE PATH "Their CMake files")
