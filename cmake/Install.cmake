# What `cmake --install` puts in place: the program, its data, the icon theme entry, the menu
# entry, the login autostart entry and the AppStream metainfo — nothing else. The Debian
# package adds its own documentation (cmake/Packaging.cmake).
include(GNUInstallDirs)

# Names a package or a software centre may need to change in one place.
set(TAPESTRA_APP_ID "jp.zentro.tapestra" CACHE STRING "AppStream component id")
set(TAPESTRA_HOMEPAGE "https://zentro.jp/tapestra/" CACHE STRING "Project web page, ends in /")
set(TAPESTRA_SPDX_LICENSE "LicenseRef-proprietary" CACHE STRING "Licence, SPDX expression")

install(TARGETS tapestra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The clock's hand shapes, copied into the data folder at first start.
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/clock/Hands.dat)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/clock/Hands.dat
    DESTINATION ${CMAKE_INSTALL_DATADIR}/tapestra)
endif()

# The rest is the freedesktop desktop integration and the Debian package.
if(NOT UNIX OR APPLE)
  return()
endif()

# The icon: the SVG and its rendered sizes (resources/icons/render-icons.sh).
set(tapestra_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tapestra.svg
  DESTINATION ${tapestra_icons}/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/png/tapestra-${size}.png
    DESTINATION ${tapestra_icons}/${size}x${size}/apps RENAME tapestra.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tapestra.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/tapestra.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${TAPESTRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${TAPESTRA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The autostart entry goes where sessions look for it: /etc/xdg/autostart for the /usr
# prefix (the package), <prefix>/etc/xdg/autostart otherwise. Decided when installing, since
# `cmake --install --prefix` and CPack choose the prefix only then.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(tapestra_autostart /etc/xdg/autostart)
  else()
    set(tapestra_autostart \"\${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart\")
  endif()
  file(INSTALL DESTINATION \"\${tapestra_autostart}\" TYPE FILE
    RENAME tapestra.desktop
    FILES \"${PROJECT_SOURCE_DIR}/resources/desktop/tapestra-autostart.desktop\")
")

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
