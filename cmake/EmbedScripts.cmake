# vel_embed_scripts(OUTPUT <file.cpp> NAMESPACE <ns> FILES <name>=<path> ...)
# Page scripts are real .js files in the tree; this turns them into
# `extern const std::string_view <ns>::<name>` definitions at build time.
# A script may take in shared parts by a line `// @include "<part>.js"`
# (cmake/page_script_includes.cmake); the embedding step names the parts it
# read in a depfile, so that a change of any of them embeds again.
set(vel_embed_scripts_dir ${CMAKE_CURRENT_LIST_DIR})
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
            "-DFILES=${files_arg}" -DDEPFILE=${ARG_OUTPUT}.d
            -P ${vel_embed_scripts_dir}/embed_scripts.cmake
    DEPENDS ${deps} ${vel_embed_scripts_dir}/embed_scripts.cmake
            ${vel_embed_scripts_dir}/page_script_includes.cmake
    DEPFILE ${ARG_OUTPUT}.d
    COMMENT "Embedding page scripts into ${ARG_OUTPUT}" VERBATIM)
endfunction()
