#!/usr/bin/env bash
# Usage: check-notices.sh SOURCE-FOLDER PROGRAM...
# Every shared library the programs load, as ldd names them, is named in
# THIRD-PARTY-NOTICES: a new dependency comes with its licence.
set -euo pipefail
notices="$1/THIRD-PARTY-NOTICES"
shift
status=0
while read -r library; do
  if ! grep -qwF -- "$library" "$notices"; then
    echo "THIRD-PARTY-NOTICES does not name $library" >&2
    status=1
  fi
done < <(ldd "$@" | awk '/^\t/ { print $1 }' | grep -v '^linux-vdso' | sed 's|^.*/||' | sort -u)
exit "$status"
