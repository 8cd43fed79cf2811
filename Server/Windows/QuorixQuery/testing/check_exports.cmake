# Fails unless LIBRARY's dynamic symbol table defines exactly the query
# library's C functions (the version node aside).
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${symbols}")
set(found "")
foreach(line ${names})
  string(STRIP "${line}" name)
  list(APPEND found ${name})
endforeach()
list(SORT found)
set(expected QuorixQueryCleanup QuorixQueryInitialize QuorixQueryMachineInfo QuorixQuerySkippedMachines)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported symbols are [${found}], expected [${expected}]")
endif()
