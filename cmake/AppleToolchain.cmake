# The oldest toolchain the macOS program builds with, refused early with the
# sentence the README gives: the web view's `inspectable` property needs the
# macOS 13.3 SDK, and std::expected in libc++ needs Apple clang 15.
set(vel_apple_floor
    "The macOS build needs Xcode 15 or later: Apple clang 15 and the macOS 13.3 SDK or later.")

if(CMAKE_CXX_COMPILER_ID STREQUAL "AppleClang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
  message(FATAL_ERROR "${vel_apple_floor} Found Apple clang ${CMAKE_CXX_COMPILER_VERSION}.")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  # LLVM's own clang 16 is the release Apple clang 15 follows.
  message(FATAL_ERROR "${vel_apple_floor} Found clang ${CMAKE_CXX_COMPILER_VERSION}.")
endif()

# The SDK the build compiles against (CMAKE_OSX_SYSROOT, else Xcode's
# default), by its own version number.
if(CMAKE_OSX_SYSROOT)
  set(vel_sdk ${CMAKE_OSX_SYSROOT})
else()
  set(vel_sdk macosx)
endif()
execute_process(COMMAND xcrun --sdk ${vel_sdk} --show-sdk-version
                OUTPUT_VARIABLE vel_sdk_version OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE vel_sdk_found ERROR_QUIET)
if(NOT vel_sdk_found EQUAL 0 OR vel_sdk_version STREQUAL "")
  message(FATAL_ERROR "${vel_apple_floor} No macOS SDK found (xcrun --sdk ${vel_sdk}).")
elseif(vel_sdk_version VERSION_LESS 13.3)
  message(FATAL_ERROR "${vel_apple_floor} Found the macOS ${vel_sdk_version} SDK.")
endif()
