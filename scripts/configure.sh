#!/usr/bin/env bash
# Usage: scripts/configure.sh [--tests] [CMAKE ARGUMENTS ...]
# Configures ./build as every command of the repository builds it (scripts/build.sh runs
# this first): warnings are errors, and the tests and benchmark programs are built where
# their frameworks are installed, or, with --tests, always (the configure then stops when
# a framework is missing). The program is compiled alike either way, so ./run.sh,
# scripts/install.sh and ./test.sh each reuse what another built. The other arguments go
# to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
optional_parts=AUTO
if [[ "${1:-}" == "--tests" ]]; then
  optional_parts=ON
  shift
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_WERROR=ON \
  -DOMBREL_BUILD_TESTS="$optional_parts" -DOMBREL_BUILD_BENCHMARKS="$optional_parts" "$@" >/dev/null
