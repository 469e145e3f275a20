#!/usr/bin/env bash
# Usage: install-without-uninstaller.sh SOURCE-FOLDER BUILD-FOLDER
# A distribution's package, staged (DESTDIR, prefix /usr) as a packager stages it: built
# with -DOMBREL_INSTALL_UNINSTALLER=OFF, it holds everything the default install holds but
# the uninstaller (its programs, command and manual page) and the installation record, and
# the default install still holds those. The second build folder is configured only: the
# files its install copies are this build folder's, so nothing is compiled twice.
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
source "$(dirname "$0")/scratch-folder.sh"

# Every file and link below a staging folder, relative to it, with its kind.
staged() {
  (cd "$1" && find . -not -type d -printf '%y %P\n' | LC_ALL=C sort)
}

DESTDIR=$scratch/default cmake --install "$build" --prefix /usr >"$scratch/default.log" 2>&1 ||
  { cat "$scratch/default.log" >&2; fail "the default install failed"; }

package=$scratch/package-build
cmake -S "$source" -B "$package" -G Ninja -DOMBREL_INSTALL_UNINSTALLER=OFF -DOMBREL_BUILD_TESTS=OFF \
  -DOMBREL_BUILD_BENCHMARKS=OFF >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "the configure step failed"; }
# An install of it refuses, having nothing built; the files its check names (what the install
# copies from its build folder) are this build folder's, in the same places.
DESTDIR=$scratch/refused cmake --install "$package" --prefix /usr >"$scratch/refused.log" 2>&1 &&
  fail "the install of an unbuilt build folder went ahead"
[[ ! -e "$scratch/refused" ]] || fail "the refused install wrote into its staging folder"
mapfile -t needed < <(sed -n 's/^ *set(built "\(.*\)")$/\1/p' "$package/OmbrelInstallCheck.cmake" | tr ';' '\n' |
  sed -n "s|^$package/||p")
((${#needed[@]} > 0)) || fail "the install names no file it copies from its build folder"
for file in "${needed[@]}"; do
  mkdir -p "$(dirname "$package/$file")"
  cp -a "$build/$file" "$package/$file"
done
DESTDIR=$scratch/package cmake --install "$package" --prefix /usr >"$scratch/package.log" 2>&1 ||
  { cat "$scratch/package.log" >&2; fail "the install without the uninstaller failed"; }

uninstaller=$(printf '%s\n' \
  "l usr/bin/brevane-uninstall" \
  "f usr/lib/Caskel/Ombrel/brevane-uninstall" \
  "f usr/lib/Caskel/Ombrel/brevane-uninstall-user" \
  "f usr/lib/Caskel/Ombrel/man/brevane-uninstall.1" \
  "l usr/share/man/man1/brevane-uninstall.1" \
  "f etc/xdg/Caskel/Ombrel.conf" | LC_ALL=C sort)
staged "$scratch/default" >"$scratch/default.list"
staged "$scratch/package" >"$scratch/package.list"
missing_from_default=$(LC_ALL=C comm -13 "$scratch/default.list" <(echo "$uninstaller"))
[[ -z "$missing_from_default" ]] || fail "the default install lacks: $missing_from_default"
expected=$(LC_ALL=C comm -23 "$scratch/default.list" <(echo "$uninstaller"))
if [[ "$(cat "$scratch/package.list")" != "$expected" ]]; then
  diff <(echo "$expected") "$scratch/package.list" >&2 || true
  fail "the install without the uninstaller differs from the default one by more than the uninstaller (< only default, > only without)"
fi
echo "without the uninstaller: $(wc -l <"$scratch/package.list") files and links, the default install's but the uninstaller's $(echo "$uninstaller" | wc -l)"
