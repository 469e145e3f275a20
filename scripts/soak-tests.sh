#!/usr/bin/env bash
# Usage: [BUILD_DIR=build] scripts/soak-tests.sh RUNS [BUSY [JOBS]]
# Runs the whole CTest suite of an existing build folder RUNS times in a row, never
# retrying a failed test, with BUSY busy-looping processes beside it (default 0) and JOBS
# tests at once (default: one per core). Prints for each run whether it passed, the tests
# that failed and its wall time, then a summary; keeps the logs of every failed run in
# BUILD_DIR/soak/. Exits with 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# < 1)) || ! [[ "$1" =~ ^[1-9][0-9]*$ ]] || ! [[ "${2:-0}" =~ ^[0-9]+$ ]] ||
  ! [[ "${3:-1}" =~ ^[1-9][0-9]*$ ]]; then
  echo "Usage: $0 RUNS [BUSY [JOBS]]" >&2
  exit 2
fi
runs=$1
busy=${2:-0}
jobs=${3:-$(nproc)}
ctest_build=${BUILD_DIR:-build}
if [[ ! -f "$ctest_build/CTestTestfile.cmake" ]]; then
  echo "No tests in $ctest_build/: run scripts/build.sh first." >&2
  exit 2
fi
source scripts/ctest-lib.sh
ctest_environment
logs=$ctest_build/soak
mkdir -p "$logs"

# Each a process of its own, ended by its id when the soak ends.
busy_processes=()
end_busy_processes() {
  if ((${#busy_processes[@]} > 0)); then
    kill "${busy_processes[@]}" 2>/dev/null || true
  fi
  remove_ctest_runtime_folder
}
trap end_busy_processes EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for ((i = 0; i < busy; ++i)); do
  bash -c 'while :; do :; done' &
  busy_processes+=($!)
done

echo "$runs runs of the whole suite, $jobs tests at once, $busy busy processes beside, no retries"
passed=0
times=()
for ((run = 1; run <= runs; ++run)); do
  started=$(date +%s)
  status=0
  run_ctest -j"$jobs" --timeout 600 >"$logs/run-$run.out" 2>&1 || status=$?
  seconds=$(($(date +%s) - started))
  times+=("$seconds")
  if ((status == 0)); then
    passed=$((passed + 1))
    printf 'run %d: passed in %d s\n' "$run" "$seconds"
    rm -f "$logs/run-$run.out"
  else
    cp "$ctest_build/Testing/Temporary/LastTest.log" "$logs/run-$run-LastTest.log" 2>/dev/null || true
    failed=$(last_failed_ctests | paste -sd ' ' -)
    printf 'run %d: FAILED in %d s: %s (logs: %s/run-%d*)\n' "$run" "$seconds" "${failed:-CTest status $status}" \
      "$logs" "$run"
  fi
done

sorted=$(printf '%s\n' "${times[@]}" | sort -n)
printf '%d of %d runs passed; wall time per run: least %d s, median %d s, most %d s\n' "$passed" "$runs" \
  "$(echo "$sorted" | head -1)" "$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")" "$(echo "$sorted" | tail -1)"
((passed == runs))
