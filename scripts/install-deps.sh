#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ombrel need.
# Idempotent: it asks dpkg what is there and only calls apt-get for what is missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config ccache
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5webkit5-dev qtkeychain-qt5-dev
  libexempi-dev libjpeg62-turbo-dev libtiff-dev liblcms2-dev libboost-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  curl xvfb xauth x11-utils fonts-dejavu-core xdg-utils # x11-utils: xdpyinfo proves a server is the caller's own
  exiv2 libimage-exiftool-perl # the save tests make camera photos and read back their metadata
  bubblewrap strace # the uninstaller's tests run it as root locked into a machine of its own, and trace it
  desktop-file-utils appstream man-db # the tests validate the launcher, the AppStream file and the manual pages
  clang libclang-rt-dev # scripts/fuzz.sh: the fuzz targets, with libFuzzer and the sanitizers
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
