#!/usr/bin/env bash
# Fuzzes every decoder for SECONDS seconds each (default 60):
#
#   ./scripts/fuzz.sh [SECONDS]
#
# Builds the fuzz targets of fuzz/ in build-fuzz/ with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs each over a
# working copy of its seed corpus (build-fuzz/corpus/<name>; the seeds in
# fuzz/corpus/ are only read). FUZZ_JOBS=<n> runs n targets at once
# (default 1); FUZZ_TARGETS="a b" runs only those. A crash, a leak, a
# sanitizer report, a failed check or a hang leaves its input in
# build-fuzz/crashes/ and makes the script fail; copy each such input into
# fuzz/corpus/<name>/ once it is mended, so that ctest replays it for good.
# The leak check leaves out what fuzz/lsan_suppressions.txt names: leaks of
# system libraries, not of the project.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-1}"

# clang and its libFuzzer runtime; only this script needs them.
if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "clang and libclang-rt-14-dev are needed (apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORIX_FUZZ=ON -DQUORIX_BUILD_TESTS=OFF -DQUORIX_BUILD_BENCH=OFF -DQUORIX_WARNINGS_AS_ERRORS=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers"
cmake --build build-fuzz --target fuzz_targets --parallel 4

targets="${FUZZ_TARGETS:-$(ls fuzz/corpus)}"
mkdir -p build-fuzz/crashes build-fuzz/logs
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local name="$1"
  local program="build-fuzz/fuzz/fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "$name: not built" >&2
    return 1
  fi
  mkdir -p "build-fuzz/corpus/$name"
  if "$program" "$PWD/build-fuzz/corpus/$name" "$PWD/fuzz/corpus/$name" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$PWD/build-fuzz/crashes/$name-" >"build-fuzz/logs/$name.log" 2>&1; then
    echo "$name: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "build-fuzz/logs/$name.log" | grep -Eo '[0-9]+$') runs, no failure"
  else
    echo "$name: FAILED, see build-fuzz/logs/$name.log and build-fuzz/crashes/" >&2
    return 1
  fi
}
export -f run_one
export seconds

status=0
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} || status=1
exit $status
