#!/usr/bin/env bash
# Installs what is missing, builds and starts Ombrel with the given photos and folders
# (relative paths count from where it is called).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/build/src/host/ombrel" "$@"
