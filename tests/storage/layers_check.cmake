# storage/check_layers.cmake over small storage trees: an include of a library above fails
# naming the file and both libraries, as do a flat storage header and one of ui/; includes of
# the own library and those below pass.
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P layers_check.cmake

# check(NAME EXPECT_FAILURE EXPECTED_TEXT FILE TEXT): FILE (below storage/) holding TEXT alone.
function(check name expectFailure expected file text)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/storage/${file}" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSTORAGE_DIR=${tree}/storage -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE output)
  if(expectFailure AND result EQUAL 0)
    message(SEND_ERROR "${name}: passed, expected a refusal")
  elseif(NOT expectFailure AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: refused:\n${output}")
  elseif(expectFailure AND NOT output MATCHES "${expected}")
    message(SEND_ERROR "${name}: the message lacks \"${expected}\":\n${output}")
  endif()
endfunction()

check(upward TRUE "storage/files/fs_win.cpp includes storage/local/locations.h: storage/local lies above storage/files"
      files/fs_win.cpp "#include \"storage/local/locations.h\"\n")
check(relink_from_import TRUE "storage/relink lies above storage/import"
      import/import_win.cpp "#include \"storage/relink/relink.h\"\n")
check(import_from_check TRUE "storage/import lies above storage/check"
      check/import_check.cpp "#include \"storage/import/import.h\"\n")
check(flat TRUE "includes storage/fs.h: no storage library"
      local/x.cpp "#include \"storage/fs.h\"\n")
check(ui TRUE "includes ui/jobs.h: storage/ lies below ui/ and app/"
      package/x.h "#include \"ui/jobs.h\"\n")
check(downward FALSE ""
      relink/relink_win.cpp
      "#include \"storage/relink/relink.h\"\n#include \"storage/import/import.h\"\n#include \"storage/files/fs.h\"\n#include \"paths/path_mapper.h\"\n")
