#!/usr/bin/env bash
# Builds the whole tree and runs every test. Network tests build their own
# namespaces and need root; without it they skip themselves.
#
# The tree is built with clang, which compiles it in two thirds of GCC's
# time; GCC builds it as well (configure without the compiler options).
#
# ctest runs a test per processor, and besides them up to six tests of
# the simulated LAN, which mostly wait on their PCs' programs, slowed links
# and timers; the tests that flood the machine follow one another, apart
# from the tests that time a desktop, which may go three at a time, and the
# tests that measure a program's CPU time run alone
# (cmake/QuorixHelpers.cmake, quorix_test_resources). The resource file
# that says so is written into the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCTEST_RESOURCE_SPEC_FILE="$PWD/build/test_resources.json"
cmake --build build --parallel
export QT_QPA_PLATFORM=offscreen
processors=$(nproc)
lan_slots=6
cat >build/test_resources.json <<RESOURCES
{
  "version": {"major": 1, "minor": 0},
  "local": [{"processors": [{"id": "0", "slots": ${processors}}], "lan": [{"id": "0", "slots": ${lan_slots}}],
             "machine": [{"id": "0", "slots": 3}]}]
}
RESOURCES
ctest --test-dir build --output-on-failure --parallel "$((processors + lan_slots))" --timeout 300
