# The Debian package: `cpack -G DEB` in the build folder makes tapestra_<version>_<arch>.deb
# from the install rules (cmake/Install.cmake) plus the documentation Debian requires.
set(TAPESTRA_MAINTAINER "Tapestra developers <tapestra@zentro.jp>" CACHE STRING
  "Package maintainer, Name <address>")

# Debian's documentation: copyright, changelog and manual page. In the package only, so that
# `cmake --install` stays what cmake/Install.cmake lists.
set(tapestra_deb ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${tapestra_deb}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${tapestra_deb}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/man/tapestra.1.in ${tapestra_deb}/tapestra.1 @ONLY)
# Compressed as Debian wants it: best compression, no name or time stamp inside.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${tapestra_deb}/changelog.gz ${tapestra_deb}/tapestra.1.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${tapestra_deb}/changelog ${tapestra_deb}/tapestra.1
  DEPENDS ${tapestra_deb}/changelog ${tapestra_deb}/tapestra.1
  COMMENT "Compressing the package's changelog and manual page")
add_custom_target(tapestra_deb_docs ALL DEPENDS ${tapestra_deb}/changelog.gz ${tapestra_deb}/tapestra.1.gz)
install(FILES ${tapestra_deb}/copyright ${tapestra_deb}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tapestra COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${tapestra_deb}/tapestra.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
# The autostart entry lives in /etc: dpkg keeps a user's edits to it (conffile).
file(WRITE ${tapestra_deb}/conffiles "/etc/xdg/autostart/tapestra.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapestra)
set(CPACK_PACKAGE_VENDOR "Tapestra developers")
set(CPACK_PACKAGE_CONTACT "${TAPESTRA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray-resident wallpaper changer with a Japanese interface")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Tapestra lives in the notification area and changes the desktop wallpaper
by itself: every full hour, every 10 or 30 minutes on the clock, after an
interval, daily at a set time or once at start, with an optional daily window
in which nothing changes. Pictures are kept in named groups and placed in one
of ten styles, among them a composed style with blurred margins; the
background colour can be fixed or taken from the picture's corners.
.
It sets the wallpaper on a bare X server and on GNOME, Cinnamon, MATE,
Budgie, Xfce, KDE Plasma and LXQt, and starts at login through an XDG
autostart entry.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAPESTRA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAPESTRA_MAINTAINER}")
# Library dependencies come from the built binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's plug-ins are loaded at run time, so shlibdeps cannot see them: without the Wayland one the
# program would run through Xwayland in a Wayland session, without the image formats one it
# would read no WebP. (libheif and libjxl are linked, and shlibdeps finds them.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, qt6-image-formats-plugins")
# Japanese captions need a Japanese font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic")
# GNOME shows tray icons only with this extension.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${tapestra_deb}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

# Staged with DESTDIR under the /usr prefix, so the autostart entry lands in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Everything `cmake --install` puts in place, plus the documentation component.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

include(CPack)
