#!/usr/bin/env bash
# Usage: scripts/install.sh [--keep-debug-information] [--prefix DIR] [OTHER cmake --install ARGUMENTS ...]
# Installs what is missing to build, builds everything the install copies and installs it
# (into /usr/local unless --prefix names another folder; DESTDIR stages it). The programs
# are installed stripped of their debug information (most of their size) unless
# --keep-debug-information is given. The install itself refuses before it writes anything
# when a part of it is not built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arguments=()
strip=(--strip)
for argument in "$@"; do
  if [[ "$argument" == --keep-debug-information ]]; then
    strip=()
  else
    arguments+=("$argument")
  fi
done
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target ombrel_installable
cmake --install "$root/build" "${strip[@]}" "${arguments[@]}"
