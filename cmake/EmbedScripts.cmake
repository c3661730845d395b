# vel_embed_scripts(OUTPUT <file.cpp> NAMESPACE <ns> FILES <name>=<path> ...)
# Page scripts are real .js files in the tree; this turns them into
# `extern const std::string_view <ns>::<name>` definitions at build time.
function(vel_embed_scripts)
  cmake_parse_arguments(ARG "" "OUTPUT;NAMESPACE" "FILES" ${ARGN})
  set(deps)
  foreach(entry ${ARG_FILES})
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND deps "${path}")
  endforeach()
  string(REPLACE ";" "|" files_arg "${ARG_FILES}")
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${ARG_OUTPUT} -DNAMESPACE=${ARG_NAMESPACE}
            "-DFILES=${files_arg}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_scripts.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/embed_scripts.cmake
    COMMENT "Embedding page scripts into ${ARG_OUTPUT}" VERBATIM)
endfunction()
