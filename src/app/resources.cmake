# The pictures built into the program, and the desktop entry, icon and file type (application/x-hl7,
# which the entry opens) that install beside it.
set(SEGVANE_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/resources)
set(SEGVANE_ICON_SIZES 16 32 48)

# ":/pictures/about.bmp" (the About box picture) and ":/pictures/check.png" (the OK glyph).
qt_add_resources(segvane_app segvane_pictures
  PREFIX /pictures
  BASE ${SEGVANE_RESOURCE_DIR}
  FILES ${SEGVANE_RESOURCE_DIR}/about.bmp ${SEGVANE_RESOURCE_DIR}/check.png)

# ":/icons/segvane-16.png", "-32.png" and "-48.png": the program icon (see program_icon.h).
set(SEGVANE_ICON_FILES)
foreach(size ${SEGVANE_ICON_SIZES})
  list(APPEND SEGVANE_ICON_FILES ${SEGVANE_RESOURCE_DIR}/segvane-${size}.png)
endforeach()
qt_add_resources(segvane_app segvane_icons
  PREFIX /icons
  BASE ${SEGVANE_RESOURCE_DIR}
  FILES ${SEGVANE_ICON_FILES})

include(GNUInstallDirs)
install(FILES ${SEGVANE_RESOURCE_DIR}/segvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SEGVANE_RESOURCE_DIR}/segvane-hl7.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size ${SEGVANE_ICON_SIZES})
  install(FILES ${SEGVANE_RESOURCE_DIR}/segvane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME segvane.png)
endforeach()
