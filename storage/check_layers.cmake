# Refuses an include that points up the storage libraries' order, which the linker would
# otherwise report only for a call, and only in the tree that builds the caller. A file of one
# library may include headers of itself and of the libraries before it in kLayers; nothing in
# storage/ includes ui/ or app/, or a storage header outside the libraries' folders.
#
#   cmake -DSTORAGE_DIR=<storage folder> [-DSTAMP=<file touched when all is well>] -P check_layers.cmake
set(kLayers files local package export check import relink restore)

if(NOT IS_DIRECTORY "${STORAGE_DIR}")
  message(FATAL_ERROR "check_layers: no folder STORAGE_DIR=${STORAGE_DIR}")
endif()

set(problems "")
foreach(layer IN LISTS kLayers)
  list(FIND kLayers ${layer} own)
  file(GLOB_RECURSE sources "${STORAGE_DIR}/${layer}/*.h" "${STORAGE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH shown "${STORAGE_DIR}/.." "${source}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
      if(header MATCHES "^(ui|app)/")
        string(APPEND problems "  ${shown} includes ${header}: storage/ lies below ui/ and app/\n")
      elseif(header MATCHES "^storage/([^/]+)/")
        list(FIND kLayers ${CMAKE_MATCH_1} target)
        if(target EQUAL -1)
          string(APPEND problems "  ${shown} includes ${header}: no storage library\n")
        elseif(target GREATER own)
          string(APPEND problems
                 "  ${shown} includes ${header}: storage/${CMAKE_MATCH_1} lies above storage/${layer}\n")
        endif()
      elseif(header MATCHES "^storage/")
        string(APPEND problems "  ${shown} includes ${header}: no storage library\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  string(JOIN " → " order ${kLayers})
  message(FATAL_ERROR "Includes against the storage libraries' order "
                      "(${order}; each may include only itself and those before it):\n${problems}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
