#!/usr/bin/env bash
# Usage: install-refuses-unbuilt.sh SOURCE-FOLDER
# A fresh build folder as a packager makes it, without the tests and the benchmarks: it
# needs neither Qt Test, GoogleTest nor Google Benchmark, and an install from it before
# anything is built refuses without writing a single file.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"

cmake -S "$source" -B "$scratch/build" -G Ninja -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCHMARKS=OFF \
  >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; fail "the configure step failed"; }
if looked_for=$(grep -E '^(GTest_DIR|benchmark_DIR|Qt5Test_DIR):' "$scratch/build/CMakeCache.txt"); then
  fail "a build without tests and benchmarks looked for their frameworks: $looked_for"
fi
if stray=$(ninja -C "$scratch/build" -t targets all | grep -E '^(test_|bench_)'); then
  fail "a build without tests and benchmarks has their targets: $stray"
fi

if cmake --install "$scratch/build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
  fail "an install of an unbuilt build folder succeeded"
fi
grep -q "nothing was installed" "$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "the refusal does not say why"; }
if [[ -e "$scratch/prefix" ]]; then
  find "$scratch/prefix" >&2
  fail "the refused install wrote into the prefix"
fi
echo "refused, nothing written"
