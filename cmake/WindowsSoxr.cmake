# The libsoxr that tools/windows-soxr cross-builds (static, MinGW-w64), for the merge stage
# of a Windows cross build; cmake/FindSoxr.cmake finds it through these paths.
if(DEFINED ENV{TARVEK_CACHE})
  set(strCache "$ENV{TARVEK_CACHE}")
else()
  set(strCache "$ENV{HOME}/.cache/tarvek")
endif()
set(TARVEK_WINDOWS_SOXR "${strCache}/soxr-mingw-static" CACHE PATH "The libsoxr of tools/windows-soxr")
if(NOT EXISTS "${TARVEK_WINDOWS_SOXR}/lib/libsoxr.a")
  message(FATAL_ERROR "No libsoxr for MinGW-w64 in ${TARVEK_WINDOWS_SOXR}: run tools/windows-soxr first "
                      "(it builds one from Debian's source in about a minute).")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${TARVEK_WINDOWS_SOXR}")
list(APPEND CMAKE_PREFIX_PATH "${TARVEK_WINDOWS_SOXR}")
