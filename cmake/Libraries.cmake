# The libraries of src/ and how one reaches another's headers.
#
# A header is named by its folder under src/ ("bridge/call.hpp"), but src/ is
# no include directory. Each library gets an include root of its own in the
# build tree, holding nothing but a link named after its folder
# (include/vel_bridge/bridge -> src/bridge), and that root is the library's
# PUBLIC include directory. A file therefore finds the headers of the
# libraries its target links and no others: an include of a library that is
# not linked fails to compile, where a shared src/ would have let it through.
# Links rather than copies, so that an edited header needs no build step and
# the compiler's dependency files stay right.
#
# The table: every library and the folder under src/ it is built from. A
# folder inside another library's folder (shell/gtk inside shell) is left out
# of the outer library's root, so that the shell core cannot reach a backend.
#
# Every library is named vel_ and its folder, with "_" for "/".
#
#   library            folder
set(vel_library_folders
  vel_support        support
  vel_url            url
  vel_urlpattern     urlpattern
  vel_glob           glob
  vel_semver         semver
  vel_config         config
  vel_bridge         bridge
  vel_shell          shell
  vel_shell_gtk      shell/gtk
  vel_shell_cocoa    shell/cocoa
  vel_services       services
  vel_app            app)

# The folder of library <name> from the table, or "" when it has none.
function(vel_library_folder name out)
  set(folder "")
  list(FIND vel_library_folders ${name} at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET vel_library_folders ${at} folder)
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Every folder of the table.
function(vel_all_library_folders out)
  set(folders)
  set(is_folder FALSE)
  foreach(item IN LISTS vel_library_folders)
    if(is_folder)
      list(APPEND folders ${item})
      set(is_folder FALSE)
    else()
      set(is_folder TRUE)
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Makes <root>/<folder> show src/<folder>, less the folders of other
# libraries nested in it. A folder with none nested is one link; otherwise
# each entry is linked on its own (the listing is re-read when src/<folder>
# gains or loses an entry, so a new header needs no edit here).
function(vel_link_folder root folder)
  set(source ${PROJECT_SOURCE_DIR}/src/${folder})
  vel_all_library_folders(library_folders)
  set(nested FALSE)
  foreach(other IN LISTS library_folders)
    string(FIND "${other}" "${folder}/" at)
    if(at EQUAL 0)
      set(nested TRUE)
    endif()
  endforeach()
  if(NOT nested)
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${source}/*)
  foreach(entry IN LISTS entries)
    set(path ${folder}/${entry})
    if(path IN_LIST library_folders)
      continue()
    elseif(IS_DIRECTORY ${source}/${entry})
      vel_link_folder(${root} ${path})
    else()
      file(CREATE_LINK ${source}/${entry} ${root}/${path} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# vel_library(<name> [SOURCES ...] [LIBS ...] [PUBLIC_LIBS ...])
# One library of the table: static, or header-only when it has no sources.
# PUBLIC_LIBS are the libraries its headers include; LIBS those only its
# sources include.
function(vel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  vel_library_folder(${name} folder)
  if(NOT folder)
    message(FATAL_ERROR "vel_library: ${name} is not in the table of cmake/Libraries.cmake")
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  vel_link_folder(${root} ${folder})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE vel_warnings ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES VEL_SIGN_CONVERSION ON)
    vel_precompile(${name} LIBS ${ARG_PUBLIC_LIBS} ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
  endif()
endfunction()
