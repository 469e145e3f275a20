#!/usr/bin/env bash
# Usage: scripts/install-deps.sh [--print] [--virtual-display] [--tests]
# Installs the Debian packages Ombrel needs that are missing: what building and running the
# program needs (./run.sh, scripts/install.sh); with --virtual-display also a virtual X
# server (scripts/screenshot.sh) and a window manager for it; with --tests also what the
# tests, benchmarks and fuzz targets need, the virtual X server among it (./test.sh).
# Idempotent: it asks dpkg what is there and only calls apt-get for what is missing.
# --print names the packages, one a line, and installs nothing.
set -euo pipefail

build_and_run=(
  cmake g++ ninja-build pkg-config ccache
  qtbase5-dev libqt5webkit5-dev qtkeychain-qt5-dev
  libexempi-dev libjpeg62-turbo-dev libpng-dev libtiff-dev liblcms2-dev libboost-dev libxcb1-dev
  fonts-dejavu-core # without a font Qt draws no text
  curl # the Facebook dialog sends the photos with it
  xdg-utils # the browser and the mail program are reached through it
)
virtual_display=(
  xvfb xauth x11-utils # x11-utils: xdpyinfo proves a server is the caller's own
  openbox # a window manager, to see the windows as a desktop places and frames them
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  git # the build tests copy the checkout's files, as git lists them
  fonts-dejavu-extra # DejaVu Serif Bold Italic: the product art is drawn with it, and its test draws it again
  exiv2 libimage-exiftool-perl # the save tests make camera photos and read back their metadata
  bubblewrap strace # the uninstaller's tests run it as root locked into a machine of its own, and trace it
  bindfs # a FUSE file system, which knows no rename flags as a home on a file server: installed into and removed
  valgrind # a program that returns while work it started still runs is checked under it
  desktop-file-utils appstream man-db # the tests validate the launcher, the AppStream file and the manual pages
  clang libclang-rt-dev # scripts/fuzz.sh: the fuzz targets, with libFuzzer and the sanitizers
)

packages=("${build_and_run[@]}")
print=no
for option in "$@"; do
  case "$option" in
    --print) print=yes ;;
    --virtual-display) packages+=("${virtual_display[@]}") ;;
    --tests) packages+=("${virtual_display[@]}" "${tests[@]}") ;;
    *)
      sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2
      exit 2
      ;;
  esac
done
if [[ $print == yes ]]; then
  printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

# What root runs, as one list of words each: the same words run here and in the message for
# root, where there is no sudo. Recommended packages are left out: they would more than
# double what is installed, and nothing here needs them.
update=(apt-get update -qq)
install=(apt-get install -y --no-install-recommends "${missing[@]}")
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "$(basename "$0"): installing packages needs root, and sudo is not installed: run this command as" \
      "root (for example through su), or install them as root first: ${update[*]} && ${install[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
# Said only once it can be done: without the rights, the first line is that it cannot.
echo "Installing: ${missing[*]}"
# Said plainly when it fails: a command that goes on would only fail later, less clearly.
if ! "${sudo_cmd[@]}" "${update[@]}" ||
  ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" "${install[@]}"; then
  echo "$(basename "$0"): could not install ${missing[*]}" >&2
  exit 1
fi
