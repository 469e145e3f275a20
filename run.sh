#!/usr/bin/env bash
# Installs what is missing, builds and starts Ombrel with the given photos and folders.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
program=build/src/host/ombrel
if [[ ! -x "$program" ]]; then
  echo "Built the engine and its tests; the ombrel program itself is not built yet."
  exit 0
fi
exec "$program" "$@"
