# vel_embed_rgba(OUTPUT <file.cpp> PNG <file.png> NAMESPACE <ns> SYMBOL <name>
#                WIDTH <w> HEIGHT <h>)
#
# Decodes the PNG at build time (tools/png_to_rgba) into a generated source
# that defines, in namespace <ns>:
#
#   extern const unsigned char <name>[<w> * <h> * 4];  // RGBA, straight alpha, top row first
#   extern const std::size_t <name>_width;              // <w>
#   extern const std::size_t <name>_height;             // <h>
#
# Declare them the same way in a header and add <file.cpp> to a target's
# sources. A PNG of any other size fails the build.
#
# The decoder is a host program built in this same tree. It is defined here,
# not only under tools/, because src/ calls this function and src/ is
# processed before tools/.

find_package(PkgConfig REQUIRED)
pkg_check_modules(VEL_LIBPNG REQUIRED IMPORTED_TARGET GLOBAL libpng)

if(NOT TARGET png_to_rgba)
  add_executable(png_to_rgba ${PROJECT_SOURCE_DIR}/tools/png_to_rgba/main.cpp)
  target_link_libraries(png_to_rgba PRIVATE PkgConfig::VEL_LIBPNG vel_warnings)
endif()

function(vel_embed_rgba)
  cmake_parse_arguments(ARG "" "OUTPUT;PNG;NAMESPACE;SYMBOL;WIDTH;HEIGHT" "" ${ARGN})
  foreach(required OUTPUT PNG NAMESPACE SYMBOL WIDTH HEIGHT)
    if(NOT ARG_${required})
      message(FATAL_ERROR "vel_embed_rgba: ${required} is required")
    endif()
  endforeach()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vel_embed_rgba: unexpected arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT EXISTS "${ARG_PNG}")
    message(FATAL_ERROR "vel_embed_rgba: no such file: ${ARG_PNG}")
  endif()
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND png_to_rgba ${ARG_PNG} ${ARG_OUTPUT} ${ARG_NAMESPACE} ${ARG_SYMBOL}
            ${ARG_WIDTH} ${ARG_HEIGHT}
    DEPENDS ${ARG_PNG} png_to_rgba
    COMMENT "Decoding ${ARG_PNG} into ${ARG_OUTPUT}"
    VERBATIM)
endfunction()
