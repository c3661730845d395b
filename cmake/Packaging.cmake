# Installation and the Debian package. The bundle section of the
# configuration (cmake/BuildSettings.cmake) is the one source of the icon list
# and the macOS bundle data; the macOS Info.plist is filled here, ready for
# the macOS backend's bundle step.
include(GNUInstallDirs)

set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/app.desktop.in
               ${packaging_out}/${VELTRANO_IDENTIFIER}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/app.metainfo.xml.in
               ${packaging_out}/${VELTRANO_IDENTIFIER}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in
               ${packaging_out}/Info.plist @ONLY)

if(VELTRANO_GTK)
  install(FILES ${packaging_out}/${VELTRANO_IDENTIFIER}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_out}/${VELTRANO_IDENTIFIER}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256 512)
    install(FILES ${PROJECT_SOURCE_DIR}/icons/hicolor/${size}x${size}/apps/ai.veltrano.app.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VELTRANO_IDENTIFIER}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/icons/hicolor/scalable/apps/ai.veltrano.app.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${VELTRANO_IDENTIFIER}.svg)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano-ai)
set(CPACK_PACKAGE_VERSION ${VELTRANO_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "${VELTRANO_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELTRANO_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY veltrano-ai)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELTRANO_AUTHORS}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps debug information; the package ships the program without it.
set(CPACK_STRIP_FILES ON)
# Opening addresses outside the application runs the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# Spell checking needs a dictionary; any hunspell one serves.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session, hunspell-en-us | hunspell-dictionary")
include(CPack)
