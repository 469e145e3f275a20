#!/usr/bin/env bash
# Usage: reproducible-build.sh SOURCE-FOLDER
# Two copies of this checkout, in two folders and with their files written at different
# times, build the same bytes: the smallest program of the project, stripped as a package
# ships it, and the objects where a folder or a time could slip in (a failed check names
# its source file; a resource collection records its files' times), each compiled with the
# build's own command. Neither copy's folder appears in what it built. Nothing is taken
# from the compiler cache, whose answers would hide what the compiler makes; the whole
# program is not built twice, which would cost minutes of every core.
set -euo pipefail
source=$(cd "$1" && pwd)
if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  echo "skipped: $source is not a git checkout, whose files the copies take"
  exit 77
fi
source "$(dirname "$0")/scratch-folder.sh"
export CCACHE_DISABLE=1

# The checkout's files, committed or new, never the ignored ones such as build folders.
git -C "$source" ls-files -z --cached --others --exclude-standard >"$scratch/files"
tar -C "$source" --null -T "$scratch/files" --ignore-failed-read -cf "$scratch/tree.tar" 2>/dev/null
first=$scratch/one/ombrel
second=$scratch/another/place/ombrel-copy
mkdir -p "$first" "$second"
tar -C "$first" -xf "$scratch/tree.tar"
# The second copy as if checked out later: its files carry the time of extraction.
tar -C "$second" --touch -xf "$scratch/tree.tar"

configure() {
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_WERROR=ON \
    -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCHMARKS=OFF >"$1/configure.log" 2>&1 ||
    { cat "$1/configure.log" >&2; fail "the configure step in $1 failed"; }
}
configure "$first"
configure "$second"

program=src/uninstaller/brevane-record-installation
resource=$(ninja -C "$first/build" -t targets all | grep -o '^src/ombrel_gui_autogen/[^/]*/qrc_AboutBox\.cpp' | head -n 1)
[[ -n "$resource" ]] || fail "the build has no resource collection AboutBox"
resource_object=src/CMakeFiles/ombrel_gui.dir/ombrel_gui_autogen/${resource#src/ombrel_gui_autogen/}.o
checking_object=src/CMakeFiles/ombrel_gui.dir/host/batch/RenderAndSaveBatch.cpp.o
grep -q 'BV_ASSERT' "$source/src/host/batch/RenderAndSaveBatch.cpp" ||
  fail "RenderAndSaveBatch.cpp no longer makes a check that names its file: pick another object"

build() {
  local build=$1/build output
  ninja -C "$build" "$program" >"$1/build.log" 2>&1 || { cat "$1/build.log" >&2; fail "the build in $1 failed"; }
  # Each by its own command alone: ninja would first build the whole engine, which the
  # library of these objects is ordered after.
  for output in "$resource" "$resource_object" "$checking_object"; do
    mkdir -p "$build/$(dirname "$output")"
    (cd "$build" && eval "$(ninja -t commands -s "$output")") >>"$1/build.log" 2>&1 ||
      { cat "$1/build.log" >&2; fail "$output in $1 failed"; }
  done
}
build "$first" &
first_build=$!
build "$second"
wait "$first_build"

strip -o "$first/program" "$first/build/$program"
strip -o "$second/program" "$second/build/$program"
status=0
for artefact in program "build/$resource_object" "build/$checking_object"; do
  if ! cmp -s "$first/$artefact" "$second/$artefact"; then
    echo "FAIL: the two folders built different bytes: $artefact" >&2
    status=1
  fi
  for tree in "$first" "$second"; do
    if named=$(strings -a "$tree/$artefact" | grep -F "$scratch"); then
      echo "FAIL: $tree/$artefact names its folder:" >&2
      echo "$named" | head -n 5 >&2
      status=1
    fi
  done
done
((status == 0)) && echo "the two folders built the same bytes, naming neither folder"
exit "$status"
