# cmake -DPROGRAM=<Mach-O file> -P check_system_links.cmake
# Fails when the program loads a library from outside the system (/usr/lib,
# /System): a .app must run on a Mac with nothing installed, so ICU and
# everything else not part of macOS is linked in statically.
execute_process(COMMAND otool -L "${PROGRAM}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "otool -L ${PROGRAM} failed")
endif()
string(REPLACE "\n" ";" lines "${listing}")
list(REMOVE_AT lines 0)  # the program's own path
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^(/usr/lib/|/System/)")
    message(FATAL_ERROR "${PROGRAM} loads a library that a Mac does not have: ${line}")
  endif()
endforeach()
