# cmake/check_layers.cmake over small project trees: an include that goes the wrong way fails
# naming the file and what its folder may include, as do a header of the system's and a file of
# Windows' own in view/; includes the folders' order allows pass.
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P layers_check.cmake

# check(NAME EXPECT_FAILURE EXPECTED_TEXT FILE TEXT): FILE (below the project folder) holding
# TEXT alone.
function(check name expectFailure expected file text)
  set(tree "${WORK}/${name}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE result ERROR_VARIABLE output)
  if(expectFailure AND result EQUAL 0)
    message(SEND_ERROR "${name}: passed, expected a refusal")
  elseif(NOT expectFailure AND NOT result EQUAL 0)
    message(SEND_ERROR "${name}: refused:\n${output}")
  elseif(expectFailure AND NOT output MATCHES "${expected}")
    message(SEND_ERROR "${name}: the message lacks \"${expected}\":\n${output}")
  endif()
endfunction()

check(view_includes_ui TRUE "view/export_list.h includes ui/uHaupt.h: view/ includes only base, paths, storage, view"
      view/export_list.h "#include \"ui/uHaupt.h\"\n")
check(view_includes_system TRUE "view/format.cpp includes system/clock.h: view/ includes only"
      view/format.cpp "#include \"system/clock.h\"\n")
check(view_includes_windows TRUE "view/layout.cpp includes <windows.h>: view/ is portable"
      view/layout.cpp "#include <windows.h>\n#include <vector>\n")
check(view_includes_win_header TRUE "view/layout.cpp includes storage/files/write_whole_win.h: view/ is portable"
      view/layout.cpp "#include \"storage/files/write_whole_win.h\"\n")
check(view_win_file TRUE "view/format_win.cpp: view/ is portable and holds no file of Windows' own"
      view/format_win.cpp "#include \"view/format.h\"\n")
check(jobs_includes_ui TRUE "jobs/jobs_win.cpp includes ui/uHaupt.h: jobs/ includes only"
      jobs/jobs_win.cpp "#include \"ui/uHaupt.h\"\n")
foreach(upper view jobs ui app)
  check(storage_includes_${upper} TRUE "storage/package/x.h includes ${upper}/x.h: storage/ includes only"
        storage/package/x.h "#include \"${upper}/x.h\"\n")
endforeach()
check(ui_includes_app TRUE "ui/main_form_win.cpp includes app/cli_output.h: ui/ includes only"
      ui/main_form_win.cpp "#include \"app/cli_output.h\"\n")
check(downward FALSE ""
      ui/main_form_win.cpp
      "#include <windows.h>\n#include \"jobs/jobs_win.h\"\n#include \"view/layout.h\"\n#include \"system/com_win.h\"\n#include \"storage/files/fs.h\"\n")
check(view_downward FALSE ""
      view/import_rows.cpp
      "#include <string>\n#include \"view/import_rows.h\"\n#include \"storage/import/import.h\"\n#include \"paths/path_mapper.h\"\n#include \"base/text.h\"\n")
