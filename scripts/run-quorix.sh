#!/usr/bin/env bash
# Installs the build's packages, builds the tree and starts QuorixServer (and
# the Quorix client, when a display is available) on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive xargs -a .ci/packages.txt $SUDO apt-get install -y --no-install-recommends
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
server=build/Server/Windows/QuorixServer/QuorixServer
client=build/Client/Quorix/Quorix
if [ -x "$client" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$server" &
  server_pid=$!
  trap 'kill $server_pid 2>/dev/null || true' EXIT
  "$client"
else
  exec "$server"
fi
