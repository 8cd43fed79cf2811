#!/usr/bin/env bash
# Builds the whole tree and runs every test. Network tests build their own
# namespaces and need root; without it they skip themselves.
#
# ctest runs a test per processor, and besides them up to three tests of
# the simulated LAN, which mostly wait on their PCs' programs, slowed links
# and timers (cmake/QuorixHelpers.cmake, quorix_test_resources); the tests
# that load the machine run alone. The resource file that says so is
# written into the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCTEST_RESOURCE_SPEC_FILE="$PWD/build/test_resources.json"
cmake --build build --parallel
export QT_QPA_PLATFORM=offscreen
# A test that times a desktop keeps two processor slots, so there are at
# least two.
processors=$(( $(nproc) > 2 ? $(nproc) : 2 ))
lan_slots=3
cat >build/test_resources.json <<RESOURCES
{
  "version": {"major": 1, "minor": 0},
  "local": [{"processors": [{"id": "0", "slots": ${processors}}], "lan": [{"id": "0", "slots": ${lan_slots}}]}]
}
RESOURCES
ctest --test-dir build --output-on-failure --parallel "$((processors + lan_slots))" --timeout 300
