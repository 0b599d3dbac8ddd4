# The desktop program on the windows platform of Qt, under Wine on an Xvfb screen: opens the
# main window, converts the recording named on its command line as if chosen in File Open,
# and saves a picture of the screen around the window (tarvek-screenshot).
#
# Wine's desktop takes the screen of the first program of its server, so the server of the
# prefix is stopped before (it may have started without one) and after (its screen goes).

function(stop_wineserver)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -k
                  OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${WINESERVER} -w
                  OUTPUT_QUIET ERROR_QUIET)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${SAMPLE} ${WORK}/left-quad.wdq)
file(REMOVE ${OUT})

stop_wineserver()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24"
          ${EMULATOR} ${SCREENSHOT} -platform windows ${OUT} ${WORK}/left-quad.wdq
  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr
  TIMEOUT 240)
stop_wineserver()
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "tarvek-screenshot ended with ${rc}:\n${stdout}\n${stderr}")
endif()
if(NOT stdout STREQUAL "")
  message(FATAL_ERROR "tarvek-screenshot reported:\n${stdout}")
endif()
if(NOT EXISTS ${WORK}/left-quad.c3d)
  message(FATAL_ERROR "left-quad.wdq was not converted")
endif()
# PNG signature, then the IHDR chunk with the width and height of the window.
file(READ ${OUT} header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
  message(FATAL_ERROR "${OUT} is not a PNG picture")
endif()
string(SUBSTRING "${header}" 32 8 width)
math(EXPR width "0x${width}")
if(width LESS 400)
  message(FATAL_ERROR "The picture is ${width} pixels wide: no window on it")
endif()
message(STATUS "Saved ${OUT}, ${width} pixels wide")
