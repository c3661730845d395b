# Installation and the Debian package. The bundle section of the
# configuration (cmake/BuildSettings.cmake) is the one source of the icon list
# and the macOS bundle data; the macOS Info.plist is filled here, ready for
# the macOS backend's bundle step.
include(GNUInstallDirs)

set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

# Debian wants a person or team with a working address behind every package.
if(VELTRANO_APP_HOST_EFFECTIVE MATCHES "([^.]+\\.[^.]+)$")
  set(maintainer_domain "${CMAKE_MATCH_1}")
else()
  set(maintainer_domain "${VELTRANO_APP_HOST_EFFECTIVE}")
endif()
set(VELTRANO_PACKAGE_MAINTAINER "${VELTRANO_AUTHORS} <packages@${maintainer_domain}>"
    CACHE STRING "Maintainer of the Linux package, \"Name <address>\"")
if(NOT VELTRANO_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "VELTRANO_PACKAGE_MAINTAINER must read \"Name <address>\", "
                      "not \"${VELTRANO_PACKAGE_MAINTAINER}\"")
endif()

# Addresses a software centre links to; empty ones are left out.
set(VELTRANO_BUGTRACKER_URL "" CACHE STRING "Where users report problems (the package's metadata names it)")
set(VELTRANO_HELP_URL "" CACHE STRING "The users' help pages (the package's metadata names it)")
# AppStream takes screenshots by web address only: the folder where
# packaging/linux/screenshots (scripts/screenshots.sh) is published.
set(VELTRANO_SCREENSHOTS_URL "" CACHE STRING "Web folder holding the published screenshots (empty: none named)")

# The desktop entry and the AppStream metadata follow what the release's own
# tools take, since a package is built on the release it is for. Debian 12's
# desktop-file-utils (0.26) predates the standard key for one main window and
# refuses it: GNOME's own key, which the shell there reads, takes its place.
# Its AppStream (0.16) knows no <developer> block, which AppStream 1.0 has in
# place of <developer_name>.
set(packaging_release "")
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_codename REGEX "^VERSION_CODENAME=")
  string(REPLACE "VERSION_CODENAME=" "" packaging_release "${os_codename}")
endif()
string(REPLACE "." ";" developer_id "${maintainer_domain}")
list(REVERSE developer_id)
list(JOIN developer_id "." developer_id)
if(packaging_release STREQUAL "bookworm")
  set(single_window_key X-GNOME-SingleWindow)
  set(developer_block "  <developer_name>${VELTRANO_AUTHORS}</developer_name>")
else()
  set(single_window_key SingleMainWindow)
  set(developer_block "  <developer id=\"${developer_id}\">\n    <name>${VELTRANO_AUTHORS}</name>\n  </developer>")
endif()
set(extra_urls "")
if(VELTRANO_BUGTRACKER_URL)
  string(APPEND extra_urls "  <url type=\"bugtracker\">${VELTRANO_BUGTRACKER_URL}</url>\n")
endif()
if(VELTRANO_HELP_URL)
  string(APPEND extra_urls "  <url type=\"help\">${VELTRANO_HELP_URL}</url>\n")
endif()

set(screenshots_block "")
if(VELTRANO_SCREENSHOTS_URL)
  string(REGEX REPLACE "/+$" "" screenshots_base "${VELTRANO_SCREENSHOTS_URL}")
  string(APPEND screenshots_base "/")
  set(screenshots_block "  <screenshots>
    <screenshot type=\"default\">
      <caption>The window with its menu bar, on a stand-in of the hosted application</caption>
      <image type=\"source\">${screenshots_base}main-window.png</image>
    </screenshot>
  </screenshots>
")
endif()

configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/app.desktop.in
               ${packaging_out}/${VELTRANO_IDENTIFIER}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/app.metainfo.xml.in
               ${packaging_out}/${VELTRANO_IDENTIFIER}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in
               ${packaging_out}/Info.plist @ONLY)

# The package's documents: the licences of what the source tree holds and the
# release history, compressed without a time stamp so the package rebuilds
# byte for byte.
set(CPACK_PACKAGE_NAME veltrano-ai)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${packaging_out}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${packaging_out}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/app.1.in ${packaging_out}/veltrano-ai.1 @ONLY)
foreach(document changelog veltrano-ai.1)
  execute_process(COMMAND gzip -9 -n -c ${packaging_out}/${document}
                  OUTPUT_FILE ${packaging_out}/${document}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

if(VELTRANO_GTK)
  install(FILES ${packaging_out}/${VELTRANO_IDENTIFIER}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The desktop entry is D-Bus activatable: the session bus starts the
  # program under its identifier, which GtkApplication owns, and calls
  # org.freedesktop.Application.Activate on it. The service file names the
  # installed program, so it is written when the install prefix is known
  # (cpack installs under /usr). The program parses no arguments of its own
  # (GApplication's --gapplication-service included): started by the bus, it
  # starts as from the launcher, and the bus's Activate call presents the
  # window it made.
  set(service_in ${PROJECT_SOURCE_DIR}/packaging/linux/app.service.in)
  set(service_name ${VELTRANO_IDENTIFIER}.service)
  install(CODE "
    set(VELTRANO_IDENTIFIER \"${VELTRANO_IDENTIFIER}\")
    set(service_exec \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/veltrano-ai\")
    configure_file(\"${service_in}\" \"${packaging_out}/install/${service_name}\" @ONLY)
    file(INSTALL \"${packaging_out}/install/${service_name}\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")")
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
  install(FILES ${packaging_out}/copyright ${packaging_out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
  install(FILES ${packaging_out}/veltrano-ai.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${VELTRANO_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "${VELTRANO_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELTRANO_DESCRIPTION}")
# Debian's tools want the extended description in lines of at most 80.
set(CPACK_PACKAGE_DESCRIPTION
    "${VELTRANO_PRODUCT_NAME} for the desktop shows the hosted ${VELTRANO_PRODUCT_NAME} web
application in one window of its own, with a desktop menu, keyboard shortcuts
and native notifications. Sign-in pages stay in the window; other links open
in the web browser.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY veltrano-ai)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELTRANO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps debug information; the package ships the program without it.
set(CPACK_STRIP_FILES ON)
# Opening addresses outside the application runs the desktop's opener. The
# hosted application is only reached over verified TLS, and nothing below the
# web view brings the system's certificate authorities. The web view draws
# through Mesa, which it only recommends: a minimal system would show nothing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, ca-certificates, libgl1-mesa-dri")
# Spell checking needs a dictionary; any hunspell one serves.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session, hunspell-en-us | hunspell-dictionary")
include(CPack)
