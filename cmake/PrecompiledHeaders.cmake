# Precompiled headers: the heavy headers nearly every file includes (the C++
# library, nlohmann-json, GTK and WebKit, GoogleTest) are parsed once per
# build instead of once per file, which is most of a small file's compile
# time. Targets of one kind share one precompiled header, made by a target of
# its own with the same flags (the compiler refuses a header made with other
# flags: -Winvalid-pch, an error under -Werror); one per target would cost
# more than it saves.
#
# A precompiled header is included ahead of every file, so a file that
# forgets an include still compiles here: tools/check-includes.py (which
# parses each file without it) and the macOS check (which never uses one)
# are what keep the includes right.
option(VELTRANO_PCH "Precompile the heavy headers" ON)

set(vel_pch_std <algorithm> <cstddef> <cstdint> <functional> <map> <memory> <optional>
  <string> <string_view> <utility> <vector>)
set(vel_pch_core_headers ${vel_pch_std})
set(vel_pch_json_headers ${vel_pch_std} <nlohmann/json.hpp>)
set(vel_pch_gtk_headers ${vel_pch_json_headers} <gtk/gtk.h> <webkit/webkit.h>)
set(vel_pch_test_headers ${vel_pch_json_headers} <gtest/gtest.h>)

# The libraries whose headers bring nlohmann-json, GTK and WebKit with them.
set(vel_pch_json_libraries nlohmann_json::nlohmann_json vel_bridge vel_config vel_services
  vel_shell vel_shell_gtk vel_app)
set(vel_pch_gtk_libraries PkgConfig::GTK4 vel_shell_gtk)

# GCC (12 and 14 alike) loses the system-header status of a precompiled
# <string>, and then reports its own false bounds warnings (array-bounds,
# stringop-overflow and their kin) inside std::string's inlined copies
# wherever a file concatenates or copies short strings; the same files
# compile clean without the header precompiled. Those warnings are off for
# GCC where a precompiled header is used (a build with VELTRANO_PCH=OFF keeps
# them); clang keeps them, and the sanitizer builds check bounds at run time.
function(vel_pch_warning_settings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
      -Wno-stringop-overread -Wno-restrict)
  endif()
endfunction()

# The target that makes the shared header of <kind>, made on first use with
# <libs> for the headers' include paths.
function(vel_pch_maker kind out)
  set(maker vel_pch_${kind})
  set(${out} ${maker} PARENT_SCOPE)
  if(TARGET ${maker})
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/generated/pch/${kind}.cpp)
  file(WRITE ${source} "// The precompiled headers of the ${kind} kind are made with this file.\n")
  add_library(${maker} OBJECT ${source})
  target_link_libraries(${maker} PRIVATE vel_warnings nlohmann_json::nlohmann_json ${ARGN})
  target_precompile_headers(${maker} PRIVATE ${vel_pch_${kind}_headers})
  vel_pch_warning_settings(${maker})
endfunction()

# vel_precompile(<target> LIBS <library>...): the shared precompiled header
# that fits the libraries the target links. C++ targets only (the macOS
# backend's Objective-C++ has none).
function(vel_precompile target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.mm$")
  if(NOT VELTRANO_PCH OR sources)
    return()
  endif()
  set(kind core)
  foreach(library IN LISTS ARG_LIBS)
    if(library IN_LIST vel_pch_gtk_libraries)
      set(kind gtk)
      break()
    elseif(library IN_LIST vel_pch_json_libraries)
      set(kind json)
    endif()
  endforeach()
  if(kind STREQUAL gtk)
    vel_pch_maker(gtk maker PkgConfig::GTK4 PkgConfig::WEBKITGTK)
  else()
    vel_pch_maker(${kind} maker)
  endif()
  # The libraries count sign conversions; so must the header they share.
  set_target_properties(${maker} PROPERTIES VEL_SIGN_CONVERSION ON)
  target_precompile_headers(${target} REUSE_FROM ${maker})
  vel_pch_warning_settings(${target})
endfunction()

# vel_precompile_test(<target>): the unit tests' shared header, made with
# their flags (tests/CMakeLists.txt).
function(vel_precompile_test target)
  if(NOT VELTRANO_PCH)
    return()
  endif()
  if(NOT TARGET vel_pch_test)
    vel_pch_maker(test maker GTest::gtest)
    vel_test_settings(vel_pch_test)
  endif()
  target_precompile_headers(${target} REUSE_FROM vel_pch_test)
  vel_pch_warning_settings(${target})
endfunction()
