# Warnings for the project's own code; third-party headers come in as SYSTEM.
# The fuzz build (another compiler, sanitizers) turns them off as errors.
option(QUORIX_WARNINGS_AS_ERRORS "Treat the project's warnings as errors" ON)
function(quorix_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(QUORIX_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Links a shared library with every symbol resolved, except in the fuzz
# build, whose sanitizer and coverage hooks only the fuzz programs provide.
function(quorix_no_undefined target)
  if(NOT QUORIX_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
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
  # An empty value would vanish from the list, and LABELS would take the
  # next word as its value: a test without labels gets no LABELS at all.
  set(properties TIMEOUT ${T_TIMEOUT} RUN_SERIAL ${serial})
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
