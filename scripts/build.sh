#!/usr/bin/env bash
# Usage: scripts/build.sh [--tests] [--target NAME ...] [CMAKE ARGUMENTS ...]
# Configures Ombrel's ./build (scripts/configure.sh, which takes --tests and the CMake
# arguments) and builds it with every core: everything, or only the named targets (and
# what they need).
set -euo pipefail
cd "$(dirname "$0")/.."
configure=()
if [[ "${1:-}" == "--tests" ]]; then
  configure+=(--tests)
  shift
fi
targets=()
while [[ "${1:-}" == "--target" ]]; do
  targets+=(--target "$2")
  shift 2
done
scripts/configure.sh "${configure[@]}" "$@"
cmake --build build -j"$(nproc)" "${targets[@]}"
