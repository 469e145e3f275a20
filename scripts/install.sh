#!/usr/bin/env bash
# Usage: scripts/install.sh [--prefix DIR] [OTHER cmake --install ARGUMENTS ...]
# Installs what is missing to build, builds everything the install copies and installs it
# (into /usr/local unless --prefix names another folder; DESTDIR stages it). The install
# itself refuses before it writes anything when a part of it is not built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target ombrel_installable
cmake --install "$root/build" "$@"
