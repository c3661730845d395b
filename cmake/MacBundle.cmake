# The macOS application bundle, laid out from the bundle section of the
# configuration (cmake/BuildSettings.cmake) and the Info.plist that
# Packaging.cmake fills:
#   VELTRANO AI.app/Contents/MacOS/veltrano-ai
#   VELTRANO AI.app/Contents/Info.plist
#   VELTRANO AI.app/Contents/Resources/icon.icns
# On macOS `macos_bundle` builds the program into it and `macos_dmg` wraps it
# in a compressed disk image (hdiutil). On Linux, where no macOS program can
# be built, `macos_bundle_zip` lays out the same tree without the program
# and zips it, so that its Info.plist and icon are checked in CI.
set(vel_bundle_root ${PROJECT_BINARY_DIR}/bundle)
set(vel_app_name "${VELTRANO_PRODUCT_NAME}.app")
set(vel_app_dir "${vel_bundle_root}/${vel_app_name}")

set(vel_icns "")
foreach(icon IN LISTS VELTRANO_BUNDLE_ICONS)
  if(icon MATCHES "\\.icns$")
    set(vel_icns ${PROJECT_SOURCE_DIR}/${icon})
  endif()
endforeach()
if(NOT vel_icns)
  message(FATAL_ERROR "the bundle section names no .icns icon")
endif()

set(vel_bundle_layout
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${vel_app_dir}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${vel_app_dir}/Contents/MacOS"
          "${vel_app_dir}/Contents/Resources"
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/packaging/Info.plist
          "${vel_app_dir}/Contents/Info.plist"
  COMMAND ${CMAKE_COMMAND} -E copy ${vel_icns} "${vel_app_dir}/Contents/Resources/icon.icns")

if(APPLE AND VELTRANO_COCOA)
  add_custom_target(macos_bundle ALL
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:veltrano-ai>
            -P ${PROJECT_SOURCE_DIR}/cmake/check_system_links.cmake
    ${vel_bundle_layout}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:veltrano-ai>
            "${vel_app_dir}/Contents/MacOS/veltrano-ai"
    DEPENDS veltrano-ai
    COMMENT "Laying out ${vel_app_name}"
    VERBATIM)
  # The disk image holds the application and a link to /Applications. The
  # window size and icon positions of the bundle section need Finder to
  # write them; they are not applied here.
  set(vel_dmg_stage ${PROJECT_BINARY_DIR}/dmg-stage)
  add_custom_target(macos_dmg
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${vel_dmg_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vel_dmg_stage}
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${vel_app_dir}" "${vel_dmg_stage}/${vel_app_name}"
    COMMAND ${CMAKE_COMMAND} -E create_symlink /Applications ${vel_dmg_stage}/Applications
    COMMAND hdiutil create -volname "${VELTRANO_PRODUCT_NAME}" -srcfolder ${vel_dmg_stage}
            -ov -format UDZO "${PROJECT_BINARY_DIR}/veltrano-ai-${VELTRANO_VERSION_TEXT}.dmg"
    DEPENDS macos_bundle
    COMMENT "Making the disk image"
    VERBATIM)
else()
  add_custom_target(macos_bundle_zip
    ${vel_bundle_layout}
    COMMAND ${CMAKE_COMMAND} -E chdir "${vel_bundle_root}" ${CMAKE_COMMAND} -E tar cf
            "${PROJECT_BINARY_DIR}/veltrano-ai-${VELTRANO_VERSION_TEXT}-macos-bundle.zip"
            --format=zip "${vel_app_name}"
    COMMENT "Laying out ${vel_app_name} (no program: it builds on macOS only) as a .zip"
    VERBATIM)
endif()
