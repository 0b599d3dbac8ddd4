# tarvek_add_ui_resources(TARGET): the desktop program's resources (res/tarvek.qrc: pictures
# and help page) in TARGET. The SVG pictures need the SVG icon engine of Qt Svg, a plugin
# that linking Qt Svg keeps on every install. A Qt without Qt Svg (the one of
# tools/windows-qt: Debian's source of qt6-svg cannot be had there) gets the same resources
# with each SVG picture replaced by its PNG rendition (res/icons/png) under the same name; a
# picture is read by its content, so the code asks for the same names either way.
function(tarvek_add_ui_resources target)
  if(TARGET Qt6::Svg)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/res/tarvek.qrc)
    target_link_libraries(${target} PUBLIC Qt6::Svg)
    return()
  endif()
  file(READ ${PROJECT_SOURCE_DIR}/res/tarvek.qrc strQrc)
  string(REGEX REPLACE "<file>icons/([a-z-]+)\\.svg</file>"
         "<file alias=\"icons/\\1.svg\">${PROJECT_SOURCE_DIR}/res/icons/png/\\1.png</file>" strQrc "${strQrc}")
  string(REGEX REPLACE "<file>([^<]+)</file>" "<file alias=\"\\1\">${PROJECT_SOURCE_DIR}/res/\\1</file>"
         strQrc "${strQrc}")
  # Named like the original: Q_INIT_RESOURCE(tarvek) goes by the file's name.
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/png-pictures/tarvek.qrc)
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${strQrc}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/res/tarvek.qrc)
  target_sources(${target} PRIVATE ${qrc})
endfunction()
