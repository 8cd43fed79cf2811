# Warnings for the project's own code; third-party headers come in as SYSTEM.
function(quorix_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror)
endfunction()

# quorix_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [TIMEOUT s] [RUN_SERIAL])
# One GoogleTest executable whose cases ctest lists one by one, with the
# shared test support (Platform/testing/). RUN_SERIAL keeps its cases from
# running beside any other test.
function(quorix_test)
  cmake_parse_arguments(T "RUN_SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT QUORIX_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  quorix_warnings(${T_NAME})
  # GoogleTest's macros shadow their own parameters.
  target_compile_options(${T_NAME} PRIVATE -Wno-shadow)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qx_test_support GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(serial FALSE)
  if(T_RUN_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" RUN_SERIAL ${serial})
endfunction()
