# Warnings for our own code; -Werror in CI (VELTRANO_WERROR).
# Sign conversions are warned in the libraries of src/ (a target that sets
# VEL_SIGN_CONVERSION, as vel_library does), which gcc finds clean. Tests,
# benchmarks and tools are not yet counted, so they keep them off; the -Wno
# is explicit because clang's -Wconversion would turn them on.
add_library(vel_warnings INTERFACE)
target_compile_options(vel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wconversion
  $<IF:$<BOOL:$<TARGET_PROPERTY:VEL_SIGN_CONVERSION>>,-Wsign-conversion,-Wno-sign-conversion>)
if(VELTRANO_WERROR)
  target_compile_options(vel_warnings INTERFACE -Werror)
endif()

if(VELTRANO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(NOT VELTRANO_SANITIZE_VPTR)
    add_compile_options(-fno-sanitize=vptr)
  endif()
endif()

if(VELTRANO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELTRANO_FUZZ needs clang (cmake --preset fuzz)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Line tables only (-g1) in place of full debug information: enough for a
# backtrace and for a sanitizer's report, at a third less compile time. CI's
# builds take it (CMakePresets.json); a developer's default build keeps full
# debug information for the debugger.
option(VELTRANO_LINE_TABLES_ONLY "Debug information of line tables only" OFF)
if(VELTRANO_LINE_TABLES_ONLY)
  add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endif()
