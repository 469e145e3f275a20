#!/usr/bin/env bash
# Usage: check-notices.sh SOURCE-FOLDER PROGRAM...
#        check-notices.sh --running SOURCE-FOLDER PROGRAM
# Every shared library the programs load is named in THIRD-PARTY-NOTICES: a new dependency
# comes with its licence. The first form asks ldd what the programs link. The second runs
# PROGRAM on the X display DISPLAY names until its window has settled, and takes every
# library the dynamic loader started in it, Qt's plug-ins and what they load among them. A
# library there that no package of the program's own dependencies brings (a plug-in that
# another installed package put into Qt's folder) is the machine's, not the program's: it
# is named on the output, and fails nothing.
set -euo pipefail
running=no
if [[ "${1:-}" == "--running" ]]; then
  running=yes
  shift
fi
source_folder=$1
notices="$source_folder/THIRD-PARTY-NOTICES"
shift
source "$(dirname "$0")/scratch-folder.sh"

if [[ $running == no ]]; then
  status=0
  while read -r library; do
    if ! grep -qwF -- "$library" "$notices"; then
      echo "THIRD-PARTY-NOTICES does not name $library" >&2
      status=1
    fi
  done < <(ldd "$@" | awk '/^\t/ { print $1 }' | grep -v '^linux-vdso' | sed 's|^.*/||' | sort -u)
  exit "$status"
fi

program=$1
mkdir -m 700 "$scratch/runtime"
mkdir "$scratch/tmp"
timeout 150 env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" \
  XDG_DATA_HOME="$scratch/data" TMPDIR="$scratch/tmp" OMBREL_SCREENSHOT="$scratch/shot.png" \
  LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/loader" "$program" >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "$program did not run to its settled window"; }
mapfile -t loaded < <(sed -n 's/^ *[0-9]*:[[:space:]]*calling init: //p' "$scratch"/loader.* | sort -u)
((${#loaded[@]} > 0)) || fail "the dynamic loader named nothing it started in $program"

# Whether the notices name the library at the path given, by the name it was asked for or
# by the name of the file that name leads to.
named() {
  grep -qwF -- "$(basename "$1")" "$notices" || grep -qwF -- "$(basename "$(realpath "$1")")" "$notices"
}

# The packages the program's own packages bring, down to the last dependency.
dependencies() {
  local own
  mapfile -t own < <("$source_folder/scripts/install-deps.sh" --print)
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${own[@]}" 2>/dev/null | grep -v '^ ' | sort -u
}
status=0
for library in "${loaded[@]}"; do
  named "$library" && continue
  [[ -f "$scratch/dependencies" ]] || dependencies >"$scratch/dependencies"
  # dpkg knows a file by the path it installed it at, which with merged /usr folders may be
  # the loader's path rather than its real one; a file of no package is no failure here.
  package=$({ dpkg-query -S "$library" 2>/dev/null || dpkg-query -S "$(realpath "$library")" 2>/dev/null || true; } |
    sed -n '1s/:.*//p')
  if [[ -n "$package" ]] && grep -qxF -- "${package%:*}" "$scratch/dependencies"; then
    echo "THIRD-PARTY-NOTICES does not name $(basename "$library") ($package), which $program loads" >&2
    status=1
  else
    echo "not the program's own: $library (${package:-no package}), loaded from what else is installed"
  fi
done
((status == 0)) && echo "THIRD-PARTY-NOTICES names the ${#loaded[@]} libraries $(basename "$program") loads on a display"
exit "$status"
