#!/usr/bin/env bash
# Installs what is missing, builds and starts Ombrel with the given photos and folders
# (relative paths count from where it is called).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
# Only the program and what it needs to run, not the tests and benchmarks.
"$root/scripts/build.sh" --target ombrel_runnable
exec "$root/build/src/host/ombrel" "$@"
