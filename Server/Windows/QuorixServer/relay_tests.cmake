# Tests of the note relay, the two stores, the system list and the machine
# database, and their fixture library.
#
# The unit tests (*_test.cpp of this folder) form relay_test unless the
# folder already has a server_test target that collects every *_test.cpp;
# then they are part of it and only need the fixture. The choice is made at
# the end of the folder, once all its targets are known.
add_library(qx_relay_fixture STATIC testing/relay_fixture.cpp)
target_link_libraries(qx_relay_fixture PUBLIC qx_server_core qx_query_fixture)
quorix_warnings(qx_relay_fixture)

function(quorix_relay_tests)
  if(NOT QUORIX_BUILD_TESTS)
    return()
  endif()
  set(units
    machine_database_test.cpp
    note_relay_test.cpp
    receipt_notes_test.cpp
    recipient_lists_test.cpp
    system_list_test.cpp
    unsent_records_test.cpp
    unsent_store_test.cpp)
  list(TRANSFORM units PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(TARGET server_test)
    target_link_libraries(server_test PRIVATE qx_relay_fixture)
  else()
    quorix_test(NAME relay_test SOURCES ${units} LIBS qx_relay_fixture qx_server_core)
  endif()

  # The real program on the simulated LAN with test clients (needs root; skips itself without).
  quorix_test(NAME relay_lan_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/relay_lan_test.cpp
              LIBS qx_relay_fixture qx_server_core qx_lan_harness LABELS lan TIMEOUT 300)
  if(TARGET relay_lan_test)
    target_compile_definitions(relay_lan_test PRIVATE QUORIX_SERVER_BINARY="$<TARGET_FILE:QuorixServer>")
    add_dependencies(relay_lan_test QuorixServer)
  endif()
endfunction()
cmake_language(DEFER CALL quorix_relay_tests)
