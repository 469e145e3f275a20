#!/usr/bin/env bash
# Usage: scripts/build.sh [--target NAME ...] [CMAKE ARGUMENTS ...]
# Configures and builds Ombrel into ./build with every core: everything, or only the named
# targets (and what they need). The other arguments go to CMake's configure step.
# Warnings are errors in every build of build/: ./run.sh, ./test.sh and scripts/install.sh
# then configure it alike, and each reuses what another built instead of compiling all again.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
while [[ "${1:-}" == "--target" ]]; do
  targets+=(--target "$2")
  shift 2
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_WERROR=ON "$@" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
