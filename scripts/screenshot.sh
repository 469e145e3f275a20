#!/usr/bin/env bash
# Usage: scripts/screenshot.sh OUT.png [PHOTO|FOLDER ...]
# Installs what is missing, builds Ombrel if needed, starts it under a virtual X display
# with the given photos, waits until its window has settled (the photos arrived, the photo
# shown current, its preview's final picture painted, the pictures of the strip and the
# carousels drawn; two minutes at most, after which it fails), saves a picture of the
# screen to OUT.png and quits.
# The run uses private settings and data folders, so neither the user's settings nor a
# running Ombrel are touched. OMBREL_PROGRAM picks another build of the program.
set -euo pipefail
if (($# < 1)); then
  echo "Usage: $0 OUT.png [PHOTO|FOLDER ...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
shift
"$root/scripts/install-deps.sh" --virtual-display

program=$(realpath -m "${OMBREL_PROGRAM:-$root/build/src/host/ombrel}")
# A program of this build folder (the program itself or another build of it, such as
# build/tests/ombrel_with_film_window) is brought up to date first.
target=ombrel
case "$program" in
  "$root/build/"*) target=$(basename "$program") ;;
esac
if [[ -f "$root/build/build.ninja" ]]; then
  cmake --build "$root/build" --target "$target" >/dev/null
else
  "$root/scripts/build.sh" --target "$target" >/dev/null
fi

private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
mkdir -m 700 "$private/runtime"
rm -f "$out"
# On the virtual display's X server, whatever platform the caller's environment names.
XDG_RUNTIME_DIR="$private/runtime" XDG_CONFIG_HOME="$private/config" XDG_DATA_HOME="$private/data" \
  QT_QPA_PLATFORM=xcb OMBREL_SCREENSHOT="$out" \
  "$root/scripts/with-xvfb.sh" -s "-screen 0 1280x800x24" "$program" "$@"
if [[ ! -s "$out" ]]; then
  echo "No screenshot was saved to $out" >&2
  exit 1
fi
echo "$out"
