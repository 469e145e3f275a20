#!/usr/bin/env bash
# Usage: check-notices.sh SOURCE-FOLDER PROGRAM...
#        check-notices.sh --running SOURCE-FOLDER PROGRAM
# Every shared library the programs load is named in THIRD-PARTY-NOTICES: a new dependency
# comes with its licence. The first form asks ldd what the programs link. The second runs
# PROGRAM on the X display DISPLAY names, in an environment without the caller's desktop
# session, until its window has settled, and takes every library the dynamic loader started
# in it, Qt's plug-ins and what they load among them. A library there that no package of the
# program's own dependencies brings (a plug-in that another installed package put into Qt's
# folder, a name service module) is the machine's, not the program's: it is named on the
# output, and fails nothing.
source "$(dirname "$0")/fail-loudly.sh"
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
mkdir "$scratch/tmp" "$scratch/home"
# In an environment of its own, with the display and nothing of the caller's session: the
# desktop's variables (XDG_CURRENT_DESKTOP, QT_IM_MODULE, a platform theme, ...) would have
# Qt load that desktop's plug-ins, and the result would depend on the session it ran in.
timeout 150 env -i PATH="$PATH" HOME="$scratch/home" DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}" \
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" \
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

# The package that installed the library, or nothing when none did. dpkg knows a file by
# the path its package gave, which on a merged-/usr system may be /lib/... where the
# loader and realpath say /usr/lib/... (or the other way round): each form is asked.
owning_package() {
  local path candidates=() found
  for path in "$1" "$(realpath "$1")"; do
    candidates+=("$path")
    case "$path" in
      /usr/lib/* | /usr/lib64/* | /usr/bin/* | /usr/sbin/*) candidates+=("${path#/usr}") ;;
      /lib/* | /lib64/* | /bin/* | /sbin/*) candidates+=("/usr$path") ;;
    esac
  done
  for path in "${candidates[@]}"; do
    if found=$(dpkg-query -S "$path" 2>/dev/null); then
      sed -n '1{s/:.*//;s/,.*//;p}' <<<"$found"
      return
    fi
  done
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
  package=$(owning_package "$library")
  if [[ -n "$package" ]] && grep -qxF -- "${package%:*}" "$scratch/dependencies"; then
    echo "THIRD-PARTY-NOTICES does not name $(basename "$library") ($package), which $program loads" >&2
    status=1
  else
    echo "not the program's own: $library (${package:-no package}), loaded from what else is installed"
  fi
done
((status == 0)) && echo "THIRD-PARTY-NOTICES names the ${#loaded[@]} libraries $(basename "$program") loads on a display"
exit "$status"
