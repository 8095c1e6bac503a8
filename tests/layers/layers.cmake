# A module's files see the headers of what it links and nothing else. Each case preprocesses one
# include with the include folders the module's own files get: "found" must find it and every
# header it includes; "missing" must fail on that header not being found, not on anything else.
function(vantry_layer_case module header outcome)
  set(name "layers.${module}.${header}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -E -o /dev/null
      "-I$<JOIN:$<TARGET_PROPERTY:vantry_${module},INCLUDE_DIRECTORIES>,;-I>"
      "-DVANTRY_PROBE_HEADER=\"${header}\"" ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/probe.cpp
    COMMAND_EXPAND_LISTS)
  if(outcome STREQUAL "missing")
    string(REPLACE "." "\\." pattern "${header}: No such file or directory")
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}")
  elseif(NOT outcome STREQUAL "found")
    message(FATAL_ERROR "layer case ${name}: outcome is found or missing, not ${outcome}")
  endif()
endfunction()

# module      header                                  outcome
foreach(case
    "platform   util/result.h                           found"
    "platform   framework/app.h                         missing"
    "platform   main/dispatch.h                         missing"
    "util       platform/fs.h                           missing"
    "framework  framework/plugins/path.h                found"
    "framework  framework/backends/gtk/gtk_backend.h    missing"
    "main       framework/backends/gtk/gtk_backend.h    missing"
    "main       autosort/autosort.h                     found"
    "inventory  names/file_names.h                      found"
    "inventory  autosort/engine.h                       missing"
    "extract    localai/folder.h                        missing"
    "extract    ocr/ocr.h                               missing"
    "main       docworker/worker.h                      missing"
    "docworker  ocr/ocr.h                               found"
    "docworker  extract/worker_protocol.h               found")
  separate_arguments(fields UNIX_COMMAND "${case}")
  vantry_layer_case(${fields})
endforeach()
