# Refuses an include that goes the wrong way between the top-level folders, which the linker
# would otherwise report only for a call, and only in the tree that builds the caller. Each
# folder may include the folders named for it in kMayInclude; view/ is portable besides: it
# includes no header of the system's (<windows.h> and the like; the C++ library's headers have
# no extension) and holds no file of Windows' own (_win). The order of the libraries inside
# storage/ is storage/check_layers.cmake's.
#
#   cmake -DSOURCE_DIR=<project folder> [-DSTAMP=<file touched when all is well>] -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(kFolders base paths system storage view jobs ui app)
set(kMayInclude_base base)
set(kMayInclude_paths base paths)
set(kMayInclude_system base system)
set(kMayInclude_storage base paths system storage)
set(kMayInclude_view base paths storage view)
set(kMayInclude_jobs base paths system storage view jobs)
set(kMayInclude_ui base paths system storage view jobs ui)
set(kMayInclude_app base paths system storage view jobs ui app)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "check_layers: no folder SOURCE_DIR=${SOURCE_DIR}")
endif()

set(problems "")
foreach(folder IN LISTS kFolders)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    if(folder STREQUAL "view" AND shown MATCHES "_win\\.[^/]*$")
      string(APPEND problems "  ${shown}: view/ is portable and holds no file of Windows' own\n")
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "<([^>]*)>")
        set(header ${CMAKE_MATCH_1})
        if(folder STREQUAL "view" AND header MATCHES "\\.")
          string(APPEND problems
                 "  ${shown} includes <${header}>: view/ is portable, only the C++ library's headers\n")
        endif()
        continue()
      endif()
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(folder STREQUAL "view" AND header MATCHES "_win\\.h$")
        string(APPEND problems "  ${shown} includes ${header}: view/ is portable\n")
      endif()
      if(header MATCHES "^([^/]+)/")
        set(target ${CMAKE_MATCH_1})
        if(target IN_LIST kFolders AND NOT target IN_LIST kMayInclude_${folder})
          string(JOIN ", " allowed ${kMayInclude_${folder}})
          string(APPEND problems
                 "  ${shown} includes ${header}: ${folder}/ includes only ${allowed}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes against the folders' order:\n${problems}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
