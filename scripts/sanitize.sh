#!/usr/bin/env bash
# Usage: scripts/sanitize.sh [--threads] [CTEST ARGUMENTS ...]
# Builds every program and test with the address and undefined-behaviour sanitizers into
# build-sanitize/ (a folder of its own: none of its objects would serve build/) with
# warnings as errors, and runs the whole suite there; a sanitizer's report ends the test
# program that made it, so the test fails and its output holds the report. Not part of
# ./test.sh: it is a whole build of its own, and the suite runs several times slower.
# With --threads the thread sanitizer takes their place, in build-tsan/: a data race or
# locks taken in two orders end the program (the Qt and system libraries are not built
# with it, so what passes between threads only inside them is not seen).
# OMBREL_JOBS (3 unless set) is how many compilers and tests run at once; OMBREL_TEST_TIMEOUT
# (3000 unless set) every test's time limit in seconds, in place of its own; the arguments go
# to CTest (-R REGEX runs some tests only).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-sanitize
sanitizer=-DOMBREL_SANITIZE=ON
if [[ "${1:-}" == "--threads" ]]; then
  build=build-tsan
  sanitizer=-DOMBREL_SANITIZE_THREADS=ON
  shift
fi
jobs=${OMBREL_JOBS:-3}
# A test may take many times as long as without the sanitizers: the limit replaces each
# test's own (CTest's --timeout alone reaches only the tests that set none).
timeout=${OMBREL_TEST_TIMEOUT:-3000}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$sanitizer" -DOMBREL_WERROR=ON \
    -DOMBREL_BUILD_TESTS=ON -DOMBREL_BUILD_BENCHMARKS=OFF -DOMBREL_TEST_TIMEOUT="$timeout" >/dev/null
ctest_build=$build
source scripts/ctest-lib.sh
ctest_environment
# The build runs sanitized programs of its own (the manual and the textures are made by
# them): they run with the same options as the tests.
# Every report stops the program with its stack. The tests that limit their own address
# space (AddressSpaceLimit) want a failed allocation to be std::bad_alloc, as it is
# without the sanitizer. Leaks are looked for in the program's own code: the libraries'
# process-long allocations are left to them (sanitize-suppressions.txt).
export ASAN_OPTIONS=halt_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitize-suppressions.txt:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1:suppressions=$PWD/scripts/tsan-suppressions.txt
cmake --build "$build" -j"$jobs"

run_ctest --output-on-failure -j"$jobs" --timeout "$timeout" "$@"
