# Warnings for the project's own code; third-party headers come in as SYSTEM.
# The fuzz build (another compiler, sanitizers) turns them off as errors.
# Every target of the project's own code passes here, so here it is also
# given its precompiled header (quorix_choose_headers, below) and, for a
# library, its batches of sources (quorix_batch_library_sources), once the
# whole tree is read.
option(QUORIX_WARNINGS_AS_ERRORS "Treat the project's warnings as errors" ON)
function(quorix_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(QUORIX_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QUORIX_PRECOMPILED_HEADERS AND NOT QUORIX_FUZZ)
    # Chosen once the whole tree is read: the libraries a target links and
    # whether it reads the Qt headers are known only then. (A deferred call
    # reads its arguments when it runs, so the name is written into it now.)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL quorix_choose_headers [[${target}]])")
  endif()
  # A library's batches, once all its sources are given.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL quorix_batch_library_sources [[${target}]])")
endfunction()

# A shared library's symbols stay inside it unless its interface exports
# them. Set as the target's property, which the choice of its precompiled
# header reads.
function(quorix_hidden_visibility target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Links with lld when the compiler can: a third of the GNU linker's time
# for the test programs, whose debug information is most of what is linked.
option(QUORIX_LLD "Link with lld when the compiler can use it" ON)
macro(quorix_fast_linker)
  if(QUORIX_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld QUORIX_COMPILER_USES_LLD)
    if(QUORIX_COMPILER_USES_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endmacro()

# Links a shared library with every symbol resolved, except in the fuzz
# build, whose sanitizer and coverage hooks only the fuzz programs provide.
function(quorix_no_undefined target)
  if(NOT QUORIX_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# How the tests' own code is compiled. The code under test keeps the build
# type's flags. In the RelWithDebInfo build the test programs' sources
# (GoogleTest's macros expand into large functions, whose full debug
# information is a third of their compile time) carry line tables only, so
# failures and crashes still name their lines; the test code is not what
# runs long. With GCC they are optimised at -O1, which costs a third less
# than -O2 on those functions, and the two passes of -O2 that its
# flow-based warnings rely on stay on, value ranges (-Warray-bounds) and
# string lengths (-Wstringop-overflow, -Wstringop-truncation), so the test
# code gets the warnings the code under test gets. Clang's warnings do not
# depend on its optimiser, and unoptimised its compiles of the test code
# take half the time. Set it empty for full debug information and the
# build's optimisation.
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QUORIX_TEST_CXX_FLAGS "-g1 -O1 -ftree-vrp -foptimize-strlen" CACHE STRING
      "Compile options of the test programs' own sources")
elseif(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(QUORIX_TEST_CXX_FLAGS "-gline-tables-only -O0" CACHE STRING
      "Compile options of the test programs' own sources")
else()
  set(QUORIX_TEST_CXX_FLAGS "" CACHE STRING "Compile options of the test programs' own sources")
endif()
option(QUORIX_PRECOMPILED_HEADERS "Compile the headers most sources include once for many targets" ON)

# Sources are compiled in batches (a unity build): the sources of one
# folder of a target, up to a batch's size at a time (64: most folders in
# one compile, which costs a quarter less in all than batches of 8), as one
# compile, which reads the headers once and makes the templates they share
# once instead of once per source. Libraries (QUORIX_UNITY_LIBRARIES) take
# QUORIX_LIBRARY_BATCH_SIZE sources at a time, test programs
# (QUORIX_UNITY_TESTS) QUORIX_TEST_BATCH_SIZE. The helpers in a source's
# unnamed namespace should therefore have names that no other source of its
# folder uses; a batch where two clash is compiled in parts, a few compiles
# more, with a note that names them (cmake/compile_fallback.sh).
option(QUORIX_UNITY_TESTS "Compile each folder's test sources in batches" ON)
set(QUORIX_TEST_BATCH_SIZE 64 CACHE STRING "Most test sources of one folder compiled together")
option(QUORIX_UNITY_LIBRARIES "Compile each folder's library sources in batches" ON)
set(QUORIX_LIBRARY_BATCH_SIZE 64 CACHE STRING "Most library sources of one folder compiled together")

# The Qt Widgets headers most windows and window tests include.
set(QUORIX_QT_HEADERS
  <QApplication> <QCheckBox> <QDialog> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QMouseEvent> <QPainter>
  <QPixmap> <QPointer> <QPushButton> <QString> <QTimer> <QVBoxLayout> <QWidget>)
# The standard headers most of the project's sources include.
set(QUORIX_CXX_HEADERS
  <algorithm> <array> <atomic> <cerrno> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set> <span>
  <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
# The standard headers and GoogleTest, which most tests include.
set(QUORIX_TEST_HEADERS
  <gtest/gtest.h> <algorithm> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <mutex> <optional> <sstream> <string> <string_view> <thread> <vector>)

# The options of every test program's own sources, the same for all of
# them, so that they can share one precompiled header: the project's
# warnings, the test flags, and position-independent code whether or not a
# library (Qt) asks for it. A precompiled header that a source's own options
# make unusable is only reported: the source then reads the headers itself.
function(quorix_test_code target)
  quorix_warnings(${target})
  # GoogleTest's macros shadow their own parameters.
  separate_arguments(flags UNIX_COMMAND "${QUORIX_TEST_CXX_FLAGS}")
  target_compile_options(${target} PRIVATE -Wno-shadow ${flags} -fPIC -Wno-error=invalid-pch)
  set_property(TARGET ${target} PROPERTY QUORIX_TEST_CODE TRUE)
endfunction()

# The precompiled headers, each compiled once by a target of its own and put
# in front of every source of the targets that reuse it:
#   qx_cxx_headers      the standard headers, for the libraries of plain C++
#   qx_cxx_headers_hidden  the same, for the shared libraries that export
#                       only their interface (hidden visibility: a header
#                       compiled with other visibility does not fit them)
#   qx_test_headers     GoogleTest and standard headers, for the tests
#   qx_test_headers_qt  the same and the Qt Widgets headers, for window tests
#   qx_qt_headers       the Qt Widgets headers, for the window libraries
# A reusing target must be compiled with the same options as the header's
# target, which is why each has one.
function(quorix_precompiled_headers)
  if(NOT QUORIX_PRECOMPILED_HEADERS OR QUORIX_FUZZ OR TARGET qx_qt_headers)
    return()
  endif()
  add_library(qx_cxx_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  quorix_warnings(qx_cxx_headers)
  target_compile_options(qx_cxx_headers PRIVATE -Wno-error=invalid-pch)
  target_precompile_headers(qx_cxx_headers PRIVATE ${QUORIX_CXX_HEADERS})
  add_library(qx_cxx_headers_hidden OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  quorix_warnings(qx_cxx_headers_hidden)
  quorix_hidden_visibility(qx_cxx_headers_hidden)
  target_compile_options(qx_cxx_headers_hidden PRIVATE -Wno-error=invalid-pch)
  target_precompile_headers(qx_cxx_headers_hidden PRIVATE ${QUORIX_CXX_HEADERS})
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
  add_library(qx_qt_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  target_link_libraries(qx_qt_headers PRIVATE Qt6::Widgets)
  quorix_warnings(qx_qt_headers)
  target_compile_options(qx_qt_headers PRIVATE -Wno-error=invalid-pch)
  target_precompile_headers(qx_qt_headers PRIVATE ${QUORIX_QT_HEADERS} <memory> <string> <vector>)
  if(NOT QUORIX_BUILD_TESTS)
    return()
  endif()
  add_library(qx_test_headers OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  target_link_libraries(qx_test_headers PRIVATE GTest::gtest Threads::Threads)
  quorix_test_code(qx_test_headers)
  target_precompile_headers(qx_test_headers PRIVATE ${QUORIX_TEST_HEADERS})
  add_library(qx_test_headers_qt OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  target_link_libraries(qx_test_headers_qt PRIVATE GTest::gtest Threads::Threads Qt6::Widgets)
  quorix_test_code(qx_test_headers_qt)
  target_precompile_headers(qx_test_headers_qt PRIVATE ${QUORIX_TEST_HEADERS} ${QUORIX_QT_HEADERS})
endfunction()

# Compiles a target's sources through cmake/compile_fallback.sh (before the
# build's own launcher, such as ccache): a source that fails to compile with
# the precompiled header is compiled once more without it, and that result
# counts, so that no source passes or fails on a warning only the header
# brings out; a batch of test sources that fails is compiled source by
# source.
function(quorix_compile_with_fallback target)
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    ${PROJECT_SOURCE_DIR}/cmake/compile_fallback.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
endfunction()

# A target's sources read the shared precompiled header of header_target.
function(quorix_reuse_headers target header_target)
  target_precompile_headers(${target} REUSE_FROM ${header_target})
  quorix_compile_with_fallback(${target})
endfunction()

# Sources of a Qt Widgets library or program read the Qt headers from the
# shared precompiled header.
function(quorix_qt_code target)
  if(TARGET qx_qt_headers)
    quorix_reuse_headers(${target} qx_qt_headers)
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
  endif()
endfunction()

# Sets out to TRUE when one of the libraries, or a library they link, is Qt
# Widgets. Libraries added to a target later are not seen.
function(quorix_links_qt_widgets out)
  set(queue ${ARGN})
  set(seen "")
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item IN_LIST seen OR item MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6?::Widgets$")
      set(found TRUE)
      break()
    endif()
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        get_target_property(libraries ${item} INTERFACE_LINK_LIBRARIES)
        if(libraries)
          list(APPEND queue ${libraries})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A test program reads the precompiled header with the Qt Widgets headers
# when it links Qt Widgets, directly or through its libraries, and the one
# without them otherwise.
function(quorix_choose_test_headers target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  quorix_links_qt_widgets(qt ${libraries})
  if(qt)
    quorix_reuse_headers(${target} qx_test_headers_qt)
  else()
    quorix_reuse_headers(${target} qx_test_headers)
  endif()
endfunction()

# The precompiled header of a target of the project's own code, once the
# whole tree is read: none for the headers' own targets and for targets
# that already chose one (the Qt code); the tests' one for test programs;
# the standard headers for libraries and for other test code (the fuzz
# replay program, compiled position-independent as the tests are, without
# GoogleTest). Other programs are left out: they are compiled as
# position-independent executables, which a header compiled for libraries
# does not fit, and each is a source or two.
function(quorix_choose_headers target)
  if(NOT TARGET qx_cxx_headers OR target MATCHES "^qx_(cxx|qt|test)_headers")
    return()
  endif()
  get_target_property(chosen ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(chosen)
    return()
  endif()
  get_target_property(test_code ${target} QUORIX_TEST_CODE)
  get_target_property(type ${target} TYPE)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(test_code AND "GTest::gtest" IN_LIST libraries)
    if(TARGET qx_test_headers)
      quorix_choose_test_headers(${target})
    endif()
  elseif(test_code OR type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility STREQUAL "hidden")
      quorix_reuse_headers(${target} qx_cxx_headers_hidden)
    else()
      quorix_reuse_headers(${target} qx_cxx_headers)
    endif()
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
  endif()
endfunction()

# Puts a target's sources in batches of up to size sources of one folder,
# in the order given. A batch whose sources do not compile together (two
# helpers of one name) is compiled in parts, with a note naming the clash.
function(quorix_batch_sources target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${base})
    get_filename_component(folder ${path} DIRECTORY)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${size}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  quorix_compile_with_fallback(${target})
endfunction()

# A test program's sources in batches of QUORIX_TEST_BATCH_SIZE.
function(quorix_batch_test_sources target)
  if(QUORIX_UNITY_TESTS)
    quorix_batch_sources(${target} ${QUORIX_TEST_BATCH_SIZE})
  endif()
endfunction()

# A library's sources in batches of QUORIX_LIBRARY_BATCH_SIZE, once the
# whole tree is read (the fuzz build compiles them one by one).
function(quorix_batch_library_sources target)
  get_target_property(type ${target} TYPE)
  if(QUORIX_UNITY_LIBRARIES AND NOT QUORIX_FUZZ AND type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$"
     AND NOT target MATCHES "^qx_(cxx|qt|test)_headers")
    quorix_batch_sources(${target} ${QUORIX_LIBRARY_BATCH_SIZE})
  endif()
endfunction()

# What a test takes while it runs, for ctest's resource allocation
# (scripts/test.sh hands ctest a processor slot per processor, six slots
# for LAN tests and three machine slots):
#   - a test of the simulated LAN (label "lan") spends its time waiting on
#     its PCs' programs, slowed links and timers, and takes a LAN slot, so
#     that several run at once beside the tests that keep a processor busy;
#     any other test takes a processor slot;
#   - a test that floods the machine (FLOODS) takes every machine slot and
#     a processor slot besides: floods follow one another, and meet no
#     timed test;
#   - a test that times what a person sees on a desktop (TIMED) takes a
#     machine slot: three such tests may run at once (each is light), but
#     never beside a flood;
#   - a test that measures the CPU time a program takes runs alone
#     (RUN_SERIAL): the kernel counts the network work that other tests
#     cause on a processor to whatever thread runs there, and a busy
#     machine makes every wake-up dearer.
# Without a resource file (a plain `ctest --parallel N`) ctest starts up to
# N tests of any kind.
function(quorix_test_resources out labels floods timed)
  set(resources "")
  if("lan" IN_LIST labels)
    list(APPEND resources "lan:1")
  endif()
  if(floods)
    list(APPEND resources "processors:1" "machine:3")
  elseif(timed)
    list(APPEND resources "machine:1")
  endif()
  if(NOT resources)
    list(APPEND resources "processors:1")
  endif()
  list(JOIN resources "," resources)
  set(${out} "${resources}" PARENT_SCOPE)
endfunction()

# Gives tests made with add_test the resources they take (a processor slot).
function(quorix_test_takes_a_processor)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "processors:1")
endfunction()

# quorix_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [TIMEOUT s] [RUN_SERIAL]
#             [FLOODS | TIMED] [ENVIRONMENT VAR=value])
# One GoogleTest executable with the shared test support
# (Platform/testing/). A program of tests that take a processor each is
# one ctest test, which runs all its cases in one process: starting a
# process per case would cost more than most cases do. A program of LAN
# tests, or of tests that must run apart, has its cases listed one by one,
# each a ctest test with its own resources and time-out. RUN_SERIAL keeps
# its cases from running beside any other test; FLOODS marks a test that
# floods the machine, TIMED one that times a desktop
# (quorix_test_resources); ENVIRONMENT sets a variable for each case.
# Its sources are compiled in batches (quorix_batch_test_sources) and read
# the tests' precompiled header (quorix_choose_headers).
set(QUORIX_TEST_PROGRAM_TIMEOUT 900 CACHE STRING "Seconds a test program that runs all its cases in one process may take")
function(quorix_test)
  cmake_parse_arguments(T "RUN_SERIAL;FLOODS;TIMED" "NAME;TIMEOUT;ENVIRONMENT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT QUORIX_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  quorix_test_code(${T_NAME})
  quorix_batch_test_sources(${T_NAME})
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
  quorix_test_resources(resources "${T_LABELS}" "${T_FLOODS}" "${T_TIMED}")
  # All the cases in one run: the time-out is the whole program's.
  set(whole_program FALSE)
  if(resources STREQUAL "processors:1" AND NOT T_RUN_SERIAL)
    set(whole_program TRUE)
    set(T_TIMEOUT ${QUORIX_TEST_PROGRAM_TIMEOUT})
  endif()
  set(properties TIMEOUT ${T_TIMEOUT} RUN_SERIAL ${serial} RESOURCE_GROUPS ${resources})
  # The tests that hold machine slots follow one another, so they start
  # first; then the LAN tests (the longest first, the time-out standing for
  # a test's length until ctest has timed it), so that the LAN tests wait
  # beside the others rather than after them.
  if(T_FLOODS OR T_TIMED)
    math(EXPR cost "${T_TIMEOUT} + 10000")
    list(APPEND properties COST ${cost})
  elseif("lan" IN_LIST T_LABELS)
    list(APPEND properties COST ${T_TIMEOUT})
  endif()
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(whole_program)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ${properties})
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
