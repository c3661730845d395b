# ICU for the URL libraries: IDNA (UTS #46) and normalisation for hosts, the
# regular expression engine and identifier properties for URL Pattern.
#
#   vel_icu_uc     ICU's common library
#   vel_icu_i18n   ICU's i18n library (regular expressions), with vel_icu_uc
#
# Linux: the system's shared ICU, found by pkg-config.
#
# macOS: ICU's static archives (libicui18n.a, libicuuc.a, libicudata.a, with
# ICU's data built in), so that the program in the .app needs no ICU
# installed. The system's own libicucore is no option: Apple ships no
# headers for it, supports no use of it by applications, and it exports
# ICU's C functions only, where the URL Pattern engine uses ICU's C++
# regular expressions. The archives come from the ICU that pkg-config finds
# (Homebrew's icu4c installs them beside its shared libraries:
# PKG_CONFIG_PATH=$(brew --prefix icu4c)/lib/pkgconfig), or from
# VELTRANO_ICU_STATIC_DIR.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VEL_ICU REQUIRED icu-uc icu-i18n)

add_library(vel_icu_uc INTERFACE)
add_library(vel_icu_i18n INTERFACE)

if(APPLE)
  pkg_get_variable(vel_icu_libdir icu-uc libdir)
  set(VELTRANO_ICU_STATIC_DIR "${vel_icu_libdir}" CACHE PATH
      "Folder of ICU's static archives (libicuuc.a, libicui18n.a, libicudata.a)")
  foreach(part uc i18n data)
    find_library(VEL_ICU_${part}_ARCHIVE NAMES libicu${part}.a
                 PATHS ${VELTRANO_ICU_STATIC_DIR} NO_DEFAULT_PATH)
    if(NOT VEL_ICU_${part}_ARCHIVE)
      message(FATAL_ERROR "ICU's static archive libicu${part}.a is not in "
                          "${VELTRANO_ICU_STATIC_DIR}: the .app links ICU statically "
                          "(set VELTRANO_ICU_STATIC_DIR to the folder that holds it)")
    endif()
  endforeach()
  # U_STATIC_IMPLEMENTATION: ICU's headers declare for static linking.
  target_compile_definitions(vel_icu_uc INTERFACE U_STATIC_IMPLEMENTATION)
  target_include_directories(vel_icu_uc SYSTEM INTERFACE ${VEL_ICU_INCLUDE_DIRS})
  # The data archive last: both libraries read their data from it.
  target_link_libraries(vel_icu_uc INTERFACE ${VEL_ICU_uc_ARCHIVE} ${VEL_ICU_data_ARCHIVE})
  target_link_libraries(vel_icu_i18n INTERFACE ${VEL_ICU_i18n_ARCHIVE} vel_icu_uc)
else()
  pkg_check_modules(VEL_ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
  pkg_check_modules(VEL_ICU_I18N REQUIRED IMPORTED_TARGET icu-i18n)
  target_link_libraries(vel_icu_uc INTERFACE PkgConfig::VEL_ICU_UC)
  target_link_libraries(vel_icu_i18n INTERFACE PkgConfig::VEL_ICU_I18N vel_icu_uc)
endif()
