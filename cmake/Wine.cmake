# Runs the Windows programs of a cross build under Wine, in a prefix of this build
# folder, so that tests (and their discovery) work from ctest as on Windows.
if(DEFINED TARVEK_BUILD_TESTS AND NOT TARVEK_BUILD_TESTS)
  return()
endif()
find_program(TARVEK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
find_program(TARVEK_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARVEK_WINE OR NOT TARVEK_WINESERVER)
  message(FATAL_ERROR "Wine is needed to run the Windows programs (Debian package wine64)")
endif()

set(TARVEK_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
# No Mono or Gecko: their installers would ask questions, and nothing here needs them.
set(TARVEK_WINE_ENV WINEPREFIX=${TARVEK_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${TARVEK_WINE_ENV} sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh
    ${TARVEK_WINESERVER} ${TARVEK_WINE})

# Making a prefix takes seconds, longer than test discovery may take: do it once here.
if(NOT EXISTS "${TARVEK_WINEPREFIX}/system.reg")
  message(STATUS "Creating the Wine prefix ${TARVEK_WINEPREFIX}")
  file(MAKE_DIRECTORY "${TARVEK_WINEPREFIX}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TARVEK_WINE_ENV} ${TARVEK_WINE} wineboot --init
                  OUTPUT_FILE "${TARVEK_WINEPREFIX}.log" ERROR_FILE "${TARVEK_WINEPREFIX}.log"
                  RESULT_VARIABLE nResult)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TARVEK_WINE_ENV} ${TARVEK_WINESERVER} -w)
  if(NOT nResult EQUAL 0 OR NOT EXISTS "${TARVEK_WINEPREFIX}/system.reg")
    message(FATAL_ERROR "Could not create the Wine prefix; see ${TARVEK_WINEPREFIX}.log")
  endif()
endif()

# Wine keeps the QT_ variables of the Linux side from its programs, so the Qt programs get
# theirs from the prefix: the offscreen platform (a run that shows a window names its
# platform), messages (Qt Test's results too) on stderr rather than to the debugger of a
# program without a console, and fonts: the offscreen platform reads them from a folder,
# and without one it draws every letter as a box as wide as the font is high: text far
# wider than in any real font, which no longer fits where the window makes room for it.
find_path(TARVEK_WINE_FONTDIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT TARVEK_WINE_FONTDIR)
  message(FATAL_ERROR "The desktop tests under Wine need the DejaVu fonts (Debian package fonts-dejavu-core)")
endif()
set(strQtSettings QT_QPA_PLATFORM=offscreen QT_FORCE_STDERR_LOGGING=1 QT_QPA_FONTDIR=Z:${TARVEK_WINE_FONTDIR})
set(strQtStamp "${TARVEK_WINEPREFIX}/tarvek-qt-environment")
set(strQtDone "")
if(EXISTS "${strQtStamp}")
  file(READ "${strQtStamp}" strQtDone)
endif()
if(NOT strQtDone STREQUAL "${strQtSettings}")
  foreach(strSetting ${strQtSettings})
    string(REPLACE "=" ";" setting "${strSetting}")
    list(GET setting 0 strName)
    list(GET setting 1 strValue)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TARVEK_WINE_ENV} ${TARVEK_WINE} reg add HKCU\\Environment
                            /v ${strName} /d ${strValue} /f
                    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE nResult)
    if(NOT nResult EQUAL 0)
      message(FATAL_ERROR "Could not set ${strName} in the Wine prefix")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${TARVEK_WINE_ENV} ${TARVEK_WINESERVER} -w)
  file(WRITE "${strQtStamp}" "${strQtSettings}")
endif()
