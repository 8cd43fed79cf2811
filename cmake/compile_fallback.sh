#!/usr/bin/env bash
# Compiler launcher of the sources that read a shared precompiled header and
# of the batches of sources (cmake/QuorixHelpers.cmake).
#
# A compile that fails is run once more without the precompiled header, and
# that second compile's result is the one that counts. GCC 12 reports some
# standard-library string code as out of bounds only in sources that read a
# precompiled header (its inliner then takes other paths), and a source must
# pass or fail on its own warnings, as it does without the header.
#
# A batch (a generated unity_*.cxx that includes several sources) that
# fails only on warnings is compiled once more without the header; one that
# still fails is compiled in halves, each half as a batch of its own, down
# to single sources, each as above. The objects are joined into the
# batch's object, with one dependency file for them all: sources whose
# helpers share a name then cost a few more compiles, with a note that
# names the clash, instead of failing the build. A source that fails on its
# own fails the batch with its own messages.
#
# The first compile's messages are shown only when no second one runs.
set -u
work=""
trap '[ -n "$work" ] && rm -rf "$work"' EXIT

# The command without the precompiled header: GCC reads it as
# "-include <dir>/cmake_pch.hxx"; clang as "-Xclang -include-pch -Xclang
# <dir>/cmake_pch.hxx.pch" followed by "-Xclang -include -Xclang
# <dir>/cmake_pch.hxx". All of them go. Sets without_header (the command)
# and header (1 when there was one).
strip_header() {
  without_header=() header=0
  local all=("$@") i=0 n=$#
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
    [ "$arg" = "-Winvalid-pch" ] || without_header+=("$arg")
    i=$((i + 1))
  done
}

# Runs one compile (the arguments) of a single source, retrying without the
# precompiled header; its messages are shown.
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
  strip_header "$@"
  if [ "$header" -eq 0 ]; then
    cat "$out"
    rm -f "$out"
    return "$status"
  fi
  rm -f "$out"
  "${without_header[@]}"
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

# A batch. Sources that define names of their own alike are kept apart
# (cmake/batch_parts.py): the batch is compiled in parts from the start.
work=$(mktemp -d) || exit 1
plan=()
notes=()
if command -v python3 >/dev/null; then
  while IFS= read -r line; do
    case "$line" in
      clash\ *) notes+=("${line#clash }") ;;
      *) plan+=("$line") ;;
    esac
  done < <(python3 "$(dirname "$0")/batch_parts.py" "${members[@]}")
fi

# The same command on a part of the batch, with an object and a dependency
# file of its own: arguments "<index> <source>"; sets part_command.
original=("$@")
part_command=()
command_for() {
  local index=$1 part_source=$2 expect="" arg
  part_command=()
  for arg in "${original[@]}"; do
    case "$expect" in
      source) part_command+=("$part_source") ;;
      object | deptarget) part_command+=("$work/$index.o") ;;
      depfile) part_command+=("$work/$index.d") ;;
      *) part_command+=("$arg") ;;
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
}

# Runs a compile of several sources; its messages go to the log. When only
# warnings (made errors) failed it, the header may have brought them out,
# and the compile without the header decides.
compile_together() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 && return 0
  grep ' error: ' "$log" | grep -qv '\[-Werror=' && return 1
  strip_header "$@"
  [ "$header" -eq 1 ] && "${without_header[@]}" >"$log" 2>&1
}

# Compiles the members given as arguments, together when they compile
# together, else in halves; adds the objects to parts. The first failure's
# messages are kept for the note.
parts=()
count=0
first_log=""
compile_members() {
  count=$((count + 1))
  local index=$count
  if [ "$#" -eq 1 ]; then
    command_for "$index" "$1"
    compile "${part_command[@]}" || return 1
    parts+=("$work/$index.o")
    return 0
  fi
  local part_source="$work/$index.cxx" member
  for member in "$@"; do printf '#include "%s"\n' "$member"; done >"$part_source"
  command_for "$index" "$part_source"
  if compile_together "$work/$index.log" "${part_command[@]}"; then
    cat "$work/$index.log"
    parts+=("$work/$index.o")
    return 0
  fi
  [ -n "$first_log" ] || first_log="$work/$index.log"
  local half=$(($# / 2))
  compile_members "${@:1:half}" || return 1
  compile_members "${@:half+1}"
}

if [ "${#plan[@]}" -le 1 ]; then
  # One part: the batch as CMake wrote it.
  first_log="$work/batch.log"
  if compile_together "$first_log" "$@"; then
    cat "$first_log"
    exit 0
  fi
  half=$((${#members[@]} / 2))
  compile_members "${members[@]:0:half}" || exit 1
  compile_members "${members[@]:half}" || exit 1
else
  for line in "${plan[@]}"; do
    part=()
    for index in $line; do part+=("${members[$index]}"); done
    compile_members "${part[@]}" || exit 1
  done
fi

# The compiler is the last word before the first option (a compiler cache,
# when there is one, comes before it).
compiler=c++
for arg in "$@"; do
  [[ "$arg" == -* ]] && break
  compiler=$arg
done
"$compiler" -r -nostdlib -o "$object" "${parts[@]}" || exit 1
if [ -n "$depfile" ]; then
  {
    printf '%s: ' "${deptarget:-$object}"
    # The parts' own sources in the work folder are no dependency.
    for part_deps in "$work"/*.d; do
      sed -e '1s/^[^:]*://' -e 's/\\$//' "$part_deps"
    done | tr ' ' '\n' | grep -v -e '^$' -e "^$work/" | sort -u | tr '\n' ' '
    printf '\n'
  } >"$depfile"
fi
echo "note: $source was compiled in ${#parts[@]} parts; its sources do not compile together:"
for clash in "${notes[@]}"; do
  read -r name first second <<<"$clash"
  echo "  $name is defined by $first and by $second"
done
[ -n "$first_log" ] && grep -m 5 ' error: ' "$first_log" | sed 's/ error: / /'
exit 0
