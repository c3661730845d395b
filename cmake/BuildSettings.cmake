# Settings of the build. Every value the running program needs is compiled in;
# the program reads no configuration file or environment variable of its own.
set(VELTRANO_APP_URL "https://app.veltrano.ai/" CACHE STRING "Address of the hosted application (https, path /)")
set(VELTRANO_APP_HOST "" CACHE STRING "Host kept in the window over https (empty: the host of VELTRANO_APP_URL)")
set(VELTRANO_SIGN_IN_HOST_SUFFIX ".veltauth.io" CACHE STRING "Domain suffix of the sign-in service, with its leading dot")
set(VELTRANO_IDENTIFIER "ai.veltrano.app" CACHE STRING "Reverse-DNS application identifier")
set(VELTRANO_AUTHORS "Veltrano" CACHE STRING "Authors of the package")
set(VELTRANO_PRODUCT_NAME "VELTRANO AI" CACHE STRING "Display name")
set(VELTRANO_VERSION_TEXT "1.0.1" CACHE STRING "Version text, a semantic version")
set(VELTRANO_DESCRIPTION "VELTRANO AI for Mac and Windows" CACHE STRING "Description of the package")
set(VELTRANO_OPENER_PROGRAM "/usr/bin/xdg-open" CACHE STRING "Program that opens an address outside the application")
set(VELTRANO_OPENER_SEPARATOR "" CACHE STRING "Argument put before the address (\"--\" for macOS open; xdg-open has none)")
set(VELTRANO_OUTSIDE_SCHEMES "https;http;mailto;tel" CACHE STRING "Schemes of the addresses opened outside the application (lower case, no colon); every other address is dropped")
set(VELTRANO_WINDOW_TITLE_SUFFIX "" CACHE STRING "Appended to the window title (the demo build sets \" (demo)\")")

if(VELTRANO_APP_HOST STREQUAL "")
  if(VELTRANO_APP_URL MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://([^/:?#@]+)")
    string(TOLOWER "${CMAKE_MATCH_1}" VELTRANO_APP_HOST_EFFECTIVE)
  else()
    set(VELTRANO_APP_HOST_EFFECTIVE "")
  endif()
else()
  set(VELTRANO_APP_HOST_EFFECTIVE "${VELTRANO_APP_HOST}")
endif()


# The bundle section: read by the packaging step (cmake/Packaging.cmake) and
# carried in the configuration record; the running program does not use it.
set(VELTRANO_BUNDLE_ICONS icons/32x32.png icons/128x128.png icons/128x128@2x.png
    icons/icon.icns icons/icon.ico)
set(VELTRANO_MINIMUM_MACOS_VERSION "10.13")
set(VELTRANO_DMG_WINDOW_SIZE 660 400)
set(VELTRANO_DMG_APP_POSITION 180 170)
set(VELTRANO_DMG_APPLICATIONS_POSITION 480 170)

string(TOLOWER "${VELTRANO_OUTSIDE_SCHEMES}" VELTRANO_OUTSIDE_SCHEMES_LOWER)
list(JOIN VELTRANO_OUTSIDE_SCHEMES_LOWER "\", \"" VELTRANO_OUTSIDE_SCHEMES_CXX)
list(JOIN VELTRANO_BUNDLE_ICONS "\", \"" VELTRANO_BUNDLE_ICONS_CXX)
list(GET VELTRANO_DMG_WINDOW_SIZE 0 VELTRANO_DMG_WINDOW_WIDTH)
list(GET VELTRANO_DMG_WINDOW_SIZE 1 VELTRANO_DMG_WINDOW_HEIGHT)
list(GET VELTRANO_DMG_APP_POSITION 0 VELTRANO_DMG_APP_X)
list(GET VELTRANO_DMG_APP_POSITION 1 VELTRANO_DMG_APP_Y)
list(GET VELTRANO_DMG_APPLICATIONS_POSITION 0 VELTRANO_DMG_APPLICATIONS_X)
list(GET VELTRANO_DMG_APPLICATIONS_POSITION 1 VELTRANO_DMG_APPLICATIONS_Y)

configure_file(${PROJECT_SOURCE_DIR}/src/config/build_settings.hpp.in
               ${PROJECT_BINARY_DIR}/generated/config/build_settings.hpp @ONLY)
