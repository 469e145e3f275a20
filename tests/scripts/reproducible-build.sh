#!/usr/bin/env bash
# Usage: reproducible-build.sh SOURCE-FOLDER [JOBS]
# Two copies of this checkout, in two differently named folders and with their files
# written at different times, each built as a packager builds it (one in a build folder of
# its own name inside the copy, the other outside it), build the same bytes: the smallest
# program of the project, stripped as a package ships it, and the objects where a folder or
# a time could slip in (a failed check names its source file; a resource collection records
# its files' times; moc's code includes its header), each compiled with the build's own
# command. Neither copy's folder appears in what it built. Nothing is taken from the
# compiler cache, whose answers would hide what the compiler makes; the whole program is
# not built twice, which would cost minutes of every core. JOBS (2 unless given) compile
# jobs build each copy.
set -euo pipefail
source=$(cd "$1" && pwd)
jobs=${2:-2}
source "$(dirname "$0")/scratch-folder.sh"
export CCACHE_DISABLE=1

first=$scratch/one/ombrel
second=$scratch/another/place/ombrel-copy
copy_checkout "$source" "$first"
# The second copy as if checked out later: its files carry the time of the copy.
copy_checkout "$source" "$second" --touch

# Where each copy is built: inside it under the name a Debian package's build gives the
# folder, and beside the other's source folder.
first_build=$first/obj-x86_64-linux-gnu
second_build=$scratch/another/build-of-the-copy
configure() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_WERROR=ON \
    -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCHMARKS=OFF >"$1.configure.log" 2>&1 ||
    { cat "$1.configure.log" >&2; fail "the configure step of $1 failed"; }
}
configure "$first" "$first_build"
configure "$second" "$second_build"

program=src/uninstaller/brevane-record-installation
resource=$(ninja -C "$first_build" -t targets all | grep -o '^src/ombrel_gui_autogen/[^/]*/qrc_AboutBox\.cpp' | head -n 1)
[[ -n "$resource" ]] || fail "the build has no resource collection AboutBox"
resource_object=src/CMakeFiles/ombrel_gui.dir/ombrel_gui_autogen/${resource#src/ombrel_gui_autogen/}.o
checking_object=src/CMakeFiles/ombrel_gui.dir/host/batch/RenderAndSaveBatch.cpp.o
grep -q 'BV_ASSERT' "$source/src/host/batch/RenderAndSaveBatch.cpp" ||
  fail "RenderAndSaveBatch.cpp no longer makes a check that names its file: pick another object"
# The engine's moc code: a few classes, so its generated sources are quick to make.
moc_target=ombrel_engine
moc_object=src/CMakeFiles/$moc_target.dir/${moc_target}_autogen/mocs_compilation.cpp.o
grep -q 'Q_OBJECT' "$source/src/imaging/resample/ImagePyramid.h" ||
  fail "the engine's ImagePyramid.h has no moc code any more: pick another target"

# Builds in the build folder $2 of the copy $1 with JOBS compile jobs, the two copies at
# once: with ninja's own count for each, beside the other tests, the machine would be asked
# for several times its cores.
build() {
  local build=$2 log=$1.build.log output
  ninja -C "$build" -j "$jobs" "$program" "${moc_target}_autogen" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "the build of $1 failed"; }
  # Each by its own command alone: ninja would first build the whole engine, which the
  # library of these objects is ordered after.
  for output in "$resource" "$resource_object" "$checking_object" "$moc_object"; do
    mkdir -p "$build/$(dirname "$output")"
    (cd "$build" && eval "$(ninja -t commands -s "$output")") >>"$log" 2>&1 ||
      { cat "$log" >&2; fail "$output of $1 failed"; }
  done
}
build "$first" "$first_build" &
first_build_job=$!
build "$second" "$second_build"
wait "$first_build_job"

strip -o "$first.program" "$first_build/$program"
strip -o "$second.program" "$second_build/$program"
status=0
for artefact in program "$resource_object" "$checking_object" "$moc_object"; do
  made=()
  if [[ "$artefact" == program ]]; then
    made=("$first.program" "$second.program")
  else
    made=("$first_build/$artefact" "$second_build/$artefact")
  fi
  if ! cmp -s "${made[@]}"; then
    echo "FAIL: the two folders built different bytes: $artefact" >&2
    status=1
  fi
  for file in "${made[@]}"; do
    if named=$(strings -a "$file" | grep -F "$scratch"); then
      echo "FAIL: $file names its folder:" >&2
      echo "$named" | head -n 5 >&2
      status=1
    fi
  done
done
((status == 0)) && echo "the two folders built the same bytes, naming neither folder"
exit "$status"
