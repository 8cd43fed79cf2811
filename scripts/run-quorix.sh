#!/usr/bin/env bash
# Installs the build's packages, builds the tree and starts QuorixServer (and
# the Quorix client, when a display is available) on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive xargs -a .ci/packages.txt $SUDO apt-get install -y --no-install-recommends
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build --parallel
server=build/Server/Windows/QuorixServer/QuorixServer
client=build/Client/Quorix/Quorix
# The history component: its store filled from the calendar package's
# calendar.history, and the component registered for this user.
build/Client/history/daybook/daybook_install --component build/Client/history/daybook/Orvane.Daybook.so
if [ -x "$client" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The client works in build/client: its notes, reminders, log and the
  # history window's newspaper picture.
  mkdir -p build/client
  QT_QPA_PLATFORM=offscreen build/Client/Quorix/history/write_newspaper build/client/NewsPaper.bmp
  "$server" &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true' EXIT
  (cd build/client && exec ../Client/Quorix/Quorix)
else
  exec "$server"
fi
