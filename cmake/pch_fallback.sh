#!/usr/bin/env bash
# Compiler launcher of the sources that read a shared precompiled header:
# runs the compile, and when it fails, runs it once more without the header,
# and that second compile's result is the one that counts. GCC 12 reports
# some standard-library string code as out of bounds only in sources that
# read a precompiled header (its inliner then takes other paths), and a
# source must pass or fail on its own warnings, as it does without the
# header. The first compile's messages are shown only when no second one runs.
set -u
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" >"$log" 2>&1
status=$?
if [ "$status" -eq 0 ]; then
  cat "$log"
  exit 0
fi
args=()
header=0
expect_header=0
for arg in "$@"; do
  if [ "$expect_header" -eq 1 ]; then
    expect_header=0
    if [[ "$arg" == */cmake_pch.hxx ]]; then
      header=1
      continue
    fi
    args+=(-include "$arg")
    continue
  fi
  case "$arg" in
    -include) expect_header=1 ;;
    -Winvalid-pch) ;;
    *) args+=("$arg") ;;
  esac
done
if [ "$header" -eq 0 ]; then
  cat "$log"
  exit "$status"
fi
exec "${args[@]}"
