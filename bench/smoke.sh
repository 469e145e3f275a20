#!/usr/bin/env bash
# Usage: bench/smoke.sh MAKE_BENCH_INPUTS COMMAND [ARGUMENT ...]
# Runs COMMAND once in a scratch folder that holds small bench inputs made by
# MAKE_BENCH_INPUTS (photo.jpg, the setting busy.f1s and the shared data folder data/ with
# its texture), and removes the folder afterwards; exits with COMMAND's status. The
# benchmark programs' smoke runs use it, so that a program that hangs or crashes fails
# the tests; their speed is never judged there.
set -euo pipefail
if (($# < 2)); then
  echo "Usage: $0 MAKE_BENCH_INPUTS COMMAND [ARGUMENT ...]" >&2
  exit 2
fi
make_inputs=$1
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-bench-smoke.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$make_inputs" --photo photo.jpg --size 600x400 --setting busy.f1s --data data

# CTest's time-out ends the command's whole process tree; the folder goes on every exit.
status=0
"$@" || status=$?
exit "$status"
