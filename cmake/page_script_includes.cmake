# Build-time includes of page scripts, for vel_embed_scripts.
#
# A line of a page script that holds only
#     // @include "<part>.js"
# (any indentation before it) is replaced by the text of that part, a path
# relative to the file whose line it is; a part may include parts itself.
# Unprocessed, the line is a comment, so the file stays valid JavaScript.
# The part's text goes in as it is: it is written with the indentation of
# the place it goes to. Each part goes into a script at most once (an
# include of a part already in is dropped), so parts that depend on the same
# captured names each include the part that declares them. A part that is
# not there, an include loop, a line that starts like the directive but is
# not one, and nesting deeper than vel_page_script_max_depth stop the build
# with the including file and line named.
#
# Also a program of its own, for the tests and for rigs that load a page
# script outside the application:
#     cmake -DINPUT=<script.js> -DOUTPUT=<resolved.js> -P cmake/page_script_includes.cmake

cmake_policy(VERSION 3.25)
set(vel_page_script_max_depth 8)

# vel_page_script_resolve(<path> <text_var> <parts_var>): the script's text
# with its includes resolved, and the absolute paths of the parts in it.
function(vel_page_script_resolve path text_var parts_var)
  cmake_path(ABSOLUTE_PATH path NORMALIZE OUTPUT_VARIABLE path)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "page script ${path} not found")
  endif()
  set(_vel_page_script_parts "")
  _vel_page_script_take("${path}" "" text)
  set(${text_var} "${text}" PARENT_SCOPE)
  set(${parts_var} "${_vel_page_script_parts}" PARENT_SCOPE)
endfunction()

# The text of `path` with its includes resolved. `chain`: the files whose
# includes led here, outermost first. Adds each part it takes in to
# _vel_page_script_parts of the caller.
function(_vel_page_script_take path chain text_var)
  file(READ "${path}" text)
  list(APPEND chain "${path}")
  cmake_path(GET path PARENT_PATH folder)
  # Begun with a line break, a directive on the first line is found as on any other.
  set(rest "\n${text}")
  set(out "")
  set(line 0)
  while(TRUE)
    string(REGEX MATCH "\n[ \t]*//[ \t]*@include[^\n]*" directive "${rest}")
    if(directive STREQUAL "")
      break()
    endif()
    string(FIND "${rest}" "${directive}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(LENGTH "${directive}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(APPEND out "${before}")
    string(REGEX REPLACE "[^\n]" "" breaks "${before}")
    string(LENGTH "${breaks}" lines)
    math(EXPR line "${line} + ${lines} + 1")
    set(where "${path}:${line}")

    string(STRIP "${directive}" shown)
    if(NOT directive MATCHES "^\n[ \t]*//[ \t]*@include[ \t]+\"([^\"]+)\"[ \t]*$")
      message(FATAL_ERROR "${where}: not an include line: '${shown}' "
                          "(the form is: // @include \"<part>.js\")")
    endif()
    set(spelt "${CMAKE_MATCH_1}")
    if(IS_ABSOLUTE "${spelt}")
      message(FATAL_ERROR "${where}: \"${spelt}\" is absolute; "
                          "a part is named relative to the file that includes it")
    endif()
    cmake_path(ABSOLUTE_PATH spelt BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE part)
    if(part IN_LIST chain)
      list(JOIN chain " -> " loop)
      message(FATAL_ERROR "${where}: including \"${spelt}\" makes a loop: ${loop} -> ${part}")
    endif()
    if(part IN_LIST _vel_page_script_parts)
      continue()  # already in this script: the line goes
    endif()
    if(NOT EXISTS "${part}" OR IS_DIRECTORY "${part}")
      message(FATAL_ERROR "${where}: included part \"${spelt}\" not found (no file ${part})")
    endif()
    list(LENGTH chain depth)
    if(depth GREATER vel_page_script_max_depth)
      list(JOIN chain " -> " nesting)
      message(FATAL_ERROR "${where}: including \"${spelt}\" nests deeper than "
                          "${vel_page_script_max_depth} parts: ${nesting} -> ${part}")
    endif()
    list(APPEND _vel_page_script_parts "${part}")
    _vel_page_script_take("${part}" "${chain}" part_text)
    # The line's own break ends the part's last line.
    string(REGEX REPLACE "\n$" "" part_text "${part_text}")
    string(APPEND out "\n${part_text}")
  endwhile()
  string(APPEND out "${rest}")
  string(SUBSTRING "${out}" 1 -1 out)
  set(${text_var} "${out}" PARENT_SCOPE)
  set(_vel_page_script_parts "${_vel_page_script_parts}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED INPUT OR NOT DEFINED OUTPUT)
    message(FATAL_ERROR "usage: cmake -DINPUT=<script.js> -DOUTPUT=<resolved.js> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  vel_page_script_resolve("${INPUT}" text parts)
  file(WRITE "${OUTPUT}" "${text}")
endif()
