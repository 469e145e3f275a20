#!/usr/bin/env bash
# Usage: package-install-layout.sh SOURCE-FOLDER BUILD-FOLDER
# The default install and a package manager's (-DOMBREL_INSTALL_UNINSTALLER=OFF), each
# staged as a packager stages it (DESTDIR, prefix /usr) from the programs of this build
# folder. The default keeps every file in the program folder, the uninstaller and its
# record among them, and links to it from where each is looked for. The package's has no
# uninstaller, no record and no link: each file lies where it is looked for, the program in
# bin/ and its data in share/ombrel/, with the default's bytes (but the manual page, which
# refers to no uninstaller and names where that install put the data). Each program finds
# the shared data of its own install. The second build folder is configured only: the files
# its install copies are this build folder's, so nothing is compiled twice.
source "$(dirname "$0")/fail-loudly.sh"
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
  { cat "$scratch/package.log" >&2; fail "the package manager's install failed"; }
# Unstaged, into a prefix whose bin, etc, lib and share are links to another disk, it writes
# through them: it has no uninstaller, which follows no link, to keep it from them.
mkdir -p "$scratch/linked"
for folder in bin etc lib share; do
  mkdir -p "$scratch/disk/$folder"
  ln -s "$scratch/disk/$folder" "$scratch/linked/$folder"
done
env -u DESTDIR cmake --install "$package" --prefix "$scratch/linked" >"$scratch/linked.log" 2>&1 ||
  { cat "$scratch/linked.log" >&2; fail "the package manager's install into a prefix whose folders are links failed"; }
[[ -f "$scratch/disk/bin/ombrel" ]] || fail "the package manager's install put no program behind the linked bin"
staged "$scratch/default" >"$scratch/default.list"
staged "$scratch/package" >"$scratch/package.list"

# The default install: the uninstaller and the record are there, every other file lies in
# the program folder, and every link leads into it.
program_folder=usr/lib/Caskel/Ombrel
uninstaller=$(printf '%s\n' \
  "l usr/bin/brevane-uninstall" \
  "f $program_folder/brevane-uninstall" \
  "f $program_folder/brevane-uninstall-user" \
  "f $program_folder/man/brevane-uninstall.1" \
  "l usr/share/man/man1/brevane-uninstall.1" \
  "f etc/xdg/Caskel/Ombrel.conf" | LC_ALL=C sort)
missing_from_default=$(LC_ALL=C comm -13 "$scratch/default.list" <(echo "$uninstaller"))
[[ -z "$missing_from_default" ]] || fail "the default install lacks: $missing_from_default"
while read -r kind path; do
  case "$kind $path" in
    "f $program_folder/"* | "f etc/xdg/Caskel/Ombrel.conf") ;;
    "l "*)
      target=$(realpath -m --relative-to="$scratch/default" "$scratch/default/$path")
      [[ "$target" == "$program_folder/"* ]] || fail "the default install's link $path leads to $target"
      ;;
    *) fail "the default install put $path outside the program folder" ;;
  esac
done <"$scratch/default.list"

# The package manager's install: where each file of the default install is looked for,
# through the link that leads to it (or to its folder), as a file of its own. The
# application-data folder, share/ beside the program in the default install, is
# share/ombrel/ of a package.
expected=$scratch/expected
: >"$expected"
while read -r kind path; do
  [[ "$kind $path" == "f $program_folder/share/"* ]] || continue
  printf '%s\t%s\n' "usr/share/ombrel/${path#"$program_folder/share/"}" "$path" >>"$expected"
done <"$scratch/default.list"
while read -r kind link; do
  [[ "$kind" == l && "$link" != *brevane-uninstall* ]] || continue
  target=$(realpath -m --relative-to="$scratch/default" "$scratch/default/$link")
  [[ "$target" != "$program_folder/share/"* ]] || continue
  place=$(sed -E 's#^usr/share/(Caskel|Brevane)/#usr/share/ombrel/\1/#' <<<"$link")
  if [[ -d "$scratch/default/$target" ]]; then
    (cd "$scratch/default/$target" && find . -type f -printf "%P\n") |
      while IFS= read -r file; do printf '%s\t%s\n' "$place/$file" "$target/$file"; done >>"$expected"
  else
    printf '%s\t%s\n' "$place" "$target" >>"$expected"
  fi
done <"$scratch/default.list"
if ! diff <(cut -f1 "$expected" | sed 's/^/f /' | LC_ALL=C sort) "$scratch/package.list" >"$scratch/layout.diff"; then
  cat "$scratch/layout.diff" >&2
  fail "the package manager's install is not every file of the default one where it is looked for (< missing, > more)"
fi
page=usr/share/man/man1/ombrel.1
while IFS=$'\t' read -r place default; do
  [[ "$place" == "$page" ]] || cmp -s "$scratch/package/$place" "$scratch/default/$default" ||
    fail "the package's $place differs from the default install's $default"
done <"$expected"

# Its manual page: no page of the uninstaller to see, the files it names where they are,
# and nothing man cannot render.
if grep -n 'brevane-uninstall' "$scratch/package/$page" >&2; then
  fail "the package's manual page refers to the uninstaller, which it does not ship"
fi
while IFS= read -r named; do
  [[ -e "$scratch/package/usr/${named#<prefix>/}" ]] || fail "the package's manual page names $named, which it lacks"
done < <(sed -n 's/^\.I \(<prefix>\/.*\)$/\1/p' "$scratch/package/$page")
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$scratch/package/$page" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "the package's manual page: $warnings"

# Each program opens the factory settings of its own install (and not some other copy the
# machine's XDG folders might name): the program runs unseen until its window has settled.
runs_with_its_data() {
  local root=$1 program=$2 data=$3 run
  run=$scratch/run-$(basename "$1")
  mkdir -p "$run/tmp" "$run/empty"
  mkdir -m 700 "$run/runtime"
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen OMBREL_SCREENSHOT="$run/shot.png" TMPDIR="$run/tmp" \
    XDG_RUNTIME_DIR="$run/runtime" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" \
    XDG_DATA_DIRS="$run/empty" timeout 150 strace -f -qq -e trace=openat -e status=successful -o "$run/opened" \
    "$root/$program" >"$run/log" 2>&1 || { cat "$run/log" >&2; fail "$root/$program did not run"; }
  grep -qF "\"$root/$data/ColorFilm/" "$run/opened" ||
    fail "$root/$program did not open the factory settings in $data: $(grep -o '"[^"]*ColorFilm[^"]*"' "$run/opened" | head -n 3)"
}
runs_with_its_data "$scratch/default" usr/bin/ombrel "$program_folder/share/Caskel/Ombrel"
runs_with_its_data "$scratch/package" usr/bin/ombrel usr/share/ombrel/Caskel/Ombrel
echo "the package manager's install: $(wc -l <"$scratch/package.list") files where they are looked for, no link;" \
  "the default install: the program folder, $(grep -c '^l ' "$scratch/default.list") links to it and the record"
