#!/usr/bin/env bash
# Compiler launcher of the sources that read a shared precompiled header and
# of the test programs' batches of sources (cmake/QuorixHelpers.cmake).
#
# A compile that fails is run once more without the precompiled header, and
# that second compile's result is the one that counts. GCC 12 reports some
# standard-library string code as out of bounds only in sources that read a
# precompiled header (its inliner then takes other paths), and a source must
# pass or fail on its own warnings, as it does without the header.
#
# A batch (a generated unity_*.cxx that includes several test sources) that
# fails is compiled source by source, each as above, and the objects are
# joined into the batch's object, with one dependency file for them all:
# two sources whose helpers share a name then cost their separate compiles,
# with a note that names the clash, instead of failing the build. A source
# that fails on its own fails the batch with its own messages.
#
# The first compile's messages are shown only when no second one runs.
set -u
log=$(mktemp) || exit 1
work=""
trap 'rm -f "$log"; [ -n "$work" ] && rm -rf "$work"' EXIT

# Runs one compile (the arguments), retrying without the precompiled header.
compile() {
  local out
  out=$(mktemp) || return 1
  "$@" >"$out" 2>&1
  local status=$?
  if [ "$status" -eq 0 ]; then
    cat "$out"
    rm -f "$out"
    return 0
  fi
  # GCC reads the header as "-include <dir>/cmake_pch.hxx"; clang as
  # "-Xclang -include-pch -Xclang <dir>/cmake_pch.hxx.pch" followed by
  # "-Xclang -include -Xclang <dir>/cmake_pch.hxx". All of them go.
  local args=() header=0 all=("$@") i=0 n=$#
  while [ "$i" -lt "$n" ]; do
    local arg=${all[$i]}
    if [ "$arg" = "-include" ] && [ $((i + 1)) -lt "$n" ] && [[ "${all[$((i + 1))]}" == */cmake_pch.hxx ]]; then
      header=1
      i=$((i + 2))
      continue
    fi
    if [ "$arg" = "-Xclang" ] && [ $((i + 3)) -lt "$n" ] && [ "${all[$((i + 2))]}" = "-Xclang" ] &&
      [[ "${all[$((i + 3))]}" == */cmake_pch.hxx* ]] &&
      { [ "${all[$((i + 1))]}" = "-include-pch" ] || [ "${all[$((i + 1))]}" = "-include" ]; }; then
      header=1
      i=$((i + 4))
      continue
    fi
    [ "$arg" = "-Winvalid-pch" ] || args+=("$arg")
    i=$((i + 1))
  done
  if [ "$header" -eq 0 ]; then
    cat "$out"
    rm -f "$out"
    return "$status"
  fi
  rm -f "$out"
  "${args[@]}"
}

# The source, object and dependency file of the compile.
source="" object="" depfile="" deptarget="" previous=""
for arg in "$@"; do
  case "$previous" in
    -c) source=$arg ;;
    -o) object=$arg ;;
    -MF) depfile=$arg ;;
    -MT) deptarget=$arg ;;
  esac
  previous=$arg
done
members=()
if [[ "$source" == */Unity/unity_*.cxx ]] && [ -n "$object" ]; then
  mapfile -t members < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$source")
fi
if [ "${#members[@]}" -lt 2 ]; then
  compile "$@"
  exit
fi

# A batch: a failure goes straight to its sources, each of which retries
# without the header on its own.
"$@" >"$log" 2>&1
status=$?
if [ "$status" -eq 0 ]; then
  cat "$log"
  exit 0
fi
work=$(mktemp -d) || exit 1
objects=()
index=0
for member in "${members[@]}"; do
  index=$((index + 1))
  # The same command on one member, with an object and a dependency file
  # of its own.
  args=() expect=""
  for arg in "$@"; do
    case "$expect" in
      source) args+=("$member") ;;
      object | deptarget) args+=("$work/$index.o") ;;
      depfile) args+=("$work/$index.d") ;;
      *) args+=("$arg") ;;
    esac
    case "$expect" in
      "")
        case "$arg" in
          -c) expect=source ;;
          -o) expect=object ;;
          -MF) expect=depfile ;;
          -MT) expect=deptarget ;;
        esac
        ;;
      *) expect="" ;;
    esac
  done
  compile "${args[@]}" || exit 1
  objects+=("$work/$index.o")
done
# The compiler is the last word before the first option (a compiler cache,
# when there is one, comes before it).
compiler=c++
for arg in "$@"; do
  [[ "$arg" == -* ]] && break
  compiler=$arg
done
"$compiler" -r -nostdlib -o "$object" "${objects[@]}" || exit 1
if [ -n "$depfile" ]; then
  {
    printf '%s:' "${deptarget:-$object}"
    for member_deps in "$work"/*.d; do
      sed -e '1s/^[^:]*://' -e 's/\\$//' "$member_deps"
    done | tr '\n' ' '
    printf '\n'
  } >"$depfile"
fi
echo "note: $source was compiled source by source; its sources do not compile together:"
grep -m 5 ' error: ' "$log" | sed 's/ error: / /'
exit 0
