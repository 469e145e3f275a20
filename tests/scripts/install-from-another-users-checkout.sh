#!/usr/bin/env bash
# Usage: install-from-another-users-checkout.sh SOURCE-FOLDER JUDGE INSTALLER
# Root runs scripts/install.sh in a checkout of another user's (65534), who may change it
# while root works. With links the owner planted (the build folder's list of installed files
# leading to a file of root's, the folder of the files the install copies leading to a folder
# only root may read), root writes nothing into the checkout or through its links, and nothing
# only root may read reaches the prefix: the owner's own install fails, and says so. Without
# them, what the owner built is installed as root's, readable by all and written by root alone,
# and root records what it copied, itself; a staging that holds anything but files, folders and
# links, or anything outside the prefix and its record's folder, is refused, and so is a prefix
# in which a folder the copy would write into is a link or another user's, or one that would be
# made in a folder others may write, before root writes anything. Root reads nothing of the
# build folder itself: a link there to a file only root may read decides nothing. A small CMake
# project plays the build; stand-ins play the checkout's other scripts and the recorder, which
# notes who ran it and how; the judge of the way (JUDGE, brevane-judge-way) and the program that
# judges and copies the staging (INSTALLER, brevane-install) are this build's.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
judge=$2
installer=$3
if (($(id -u) != 0)) || ! getent passwd 65534 >/dev/null; then
  echo "skipped: needs root and the user 65534, to install as root from that user's checkout"
  exit 77
fi
source "$(dirname "$0")/scratch-folder.sh"
chmod 755 "$scratch"

checkout="$scratch/checkout"
notes="$scratch/notes"
mkdir -p "$checkout/scripts" "$checkout/parts" "$scratch/secret"
mkdir -m 777 "$notes"
mkdir "$checkout/cmake"
cp "$source/scripts/install.sh" "$source/scripts/install-owners-stage.sh" "$source/scripts/stoppable-step.sh" \
  "$checkout/scripts/"
cp "$source/cmake/MoveUserSettingsOutOfProgramFolder.cmake" "$source/cmake/InstallPlaceCheck.cmake" "$checkout/cmake/"
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$1"
  chmod 755 "$1"
}
stand_in "$checkout/scripts/install-deps.sh" "true"
# The owner's build: the project configured, and the recorder, which notes its arguments.
# Ninja, as scripts/build.sh configures it: a bare Debian has no make, and install-deps.sh
# installs Ninja.
stand_in "$checkout/scripts/build.sh" "set -e
cmake -S '$checkout' -B '$checkout/build' -G Ninja >/dev/null
mkdir -p '$checkout/build/src/uninstaller'
printf '#!/bin/sh\nid -u >\"%s/recorder\"; printf \"%%s\\\\n\" \"\$@\" >>\"%s/recorder\"\n' '$notes' '$notes' \
  >'$checkout/build/src/uninstaller/brevane-record-installation'
chmod 755 '$checkout/build/src/uninstaller/brevane-record-installation'
cp '$checkout/judge' '$checkout/build/src/uninstaller/brevane-judge-way'
cp '$checkout/installer' '$checkout/build/src/uninstaller/brevane-install'"
cat >"$checkout/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.16)
project(checkout NONE)
install(FILES parts/manual.txt DESTINATION lib/Caskel/Ombrel)
install(PROGRAMS parts/ombrel DESTINATION lib/Caskel/Ombrel)
install(CODE [[
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(CREATE_LINK ../lib/Caskel/Ombrel/ombrel "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/ombrel" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/bin/ombrel")
  file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/etc/xdg/Caskel/Ombrel.conf" "[installation]\n")
]])
PROJECT
echo "the manual" >"$checkout/parts/manual.txt"
printf '#!/bin/sh\necho ombrel\n' >"$checkout/parts/ombrel"
chmod 755 "$checkout/parts/ombrel"
# Root's: a file anyone may read, and a folder only root may enter, with files named as the
# install's.
echo "root's own" >"$scratch/roots-file"
echo "secret" >"$scratch/secret/manual.txt"
echo "secret" >"$scratch/secret/ombrel"
chmod 700 "$scratch/secret"
chmod 600 "$scratch/secret/manual.txt" "$scratch/secret/ombrel"
cp "$judge" "$checkout/judge"
cp "$installer" "$checkout/installer"
chown -R 65534:65534 "$checkout"
as_owner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
"${as_owner[@]}" "$checkout/scripts/build.sh"

# Whatever root made in the checkout: nothing, in either run.
roots_in_checkout() {
  find "$checkout" -user 0 -printf '%P\n'
}

# The owner's links: the list CMake writes leads to root's file; the parts' folder to root's.
"${as_owner[@]}" ln -s "$scratch/roots-file" "$checkout/build/install_manifest.txt"
"${as_owner[@]}" mv "$checkout/parts" "$checkout/own-parts"
"${as_owner[@]}" ln -s "$scratch/secret" "$checkout/parts"
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix prefix 2>&1) || status=$?
echo "$output"
[[ "$(cat "$scratch/roots-file")" == "root's own" ]] || fail "root wrote through the owner's link into its own file"
if [[ -d "$scratch/prefix" ]] && grep -rqs secret "$scratch/prefix"; then
  fail "what only root may read was copied into the prefix: $(grep -rls secret "$scratch/prefix")"
fi
[[ -z "$(roots_in_checkout)" ]] || fail "root made $(roots_in_checkout) in the owner's checkout"
((status != 0)) || fail "the install through the owner's links ended with status 0"
[[ "$output" == *"as nobody, into a staging folder of theirs, failed"* ]] ||
  fail "the install does not say that the owner's own install failed"
[[ ! -e "$notes/recorder" ]] || fail "root recorded an installation that did not happen"

# Without the links: installed, root's, and recorded by root from what it copied.
"${as_owner[@]}" rm "$checkout/parts" "$checkout/build/install_manifest.txt"
"${as_owner[@]}" mv "$checkout/own-parts" "$checkout/parts"
(cd "$scratch" && "$checkout/scripts/install.sh" --prefix prefix)
prefix="$scratch/prefix"
modes=$(cd "$prefix" && find . -printf '%u %m %y %P\n' | sort)
expected_modes="root 755 d 
root 755 d bin
root 755 d etc
root 755 d etc/xdg
root 755 d etc/xdg/Caskel
root 755 d lib
root 755 d lib/Caskel
root 755 d lib/Caskel/Ombrel
root 755 f lib/Caskel/Ombrel/ombrel
root 644 f lib/Caskel/Ombrel/manual.txt
root 777 l bin/ombrel"
[[ "$modes" == "$(sort <<<"$expected_modes")" ]] || fail "$(printf 'the prefix holds\n%s\nnot\n%s' "$modes" "$expected_modes")"
[[ "$(readlink "$prefix/bin/ombrel")" == ../lib/Caskel/Ombrel/ombrel ]] || fail "the link was not installed as made"
[[ -z "$(roots_in_checkout)" ]] || fail "root made $(roots_in_checkout) in the owner's checkout"
recorded=$(cat "$notes/recorder")
expected_record="0
$prefix/etc/xdg
Ombrel
$prefix
$prefix/lib/Caskel/Ombrel
--shortcuts-of"
[[ "$recorded" == "$expected_record"* ]] || fail "$(printf 'root recorded with\n%s' "$recorded")"
for file in bin/ombrel lib/Caskel/Ombrel/manual.txt lib/Caskel/Ombrel/ombrel; do
  grep -qxF -- "$prefix/$file" <<<"$recorded" || fail "the record leaves out $file: $recorded"
done
for folder in bin lib lib/Caskel; do
  grep -qxF -- "$prefix/$folder" <<<"$recorded" || fail "the record does not name $folder as made: $recorded"
done
! grep -q Ombrel.conf <<<"$recorded" || fail "the record lists the record the owner staged: $recorded"

# Prefixes root refuses, before it copies anything: each case names the prefix, what makes it
# unsafe and the words the refusal must hold. The copy must not write through a link in the
# prefix, nor into folders another user could make a link once root has looked.
mkdir -p "$scratch/linked/lib" "$scratch/elsewhere" "$scratch/users/lib" "$scratch/open"
ln -s ../../elsewhere "$scratch/linked/lib/Caskel"
chown 65534:65534 "$scratch/users"
chmod 1777 "$scratch/open"
while IFS='|' read -r case place words; do
  status=0
  output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix "$place" 2>&1) || status=$?
  ((status != 0)) || fail "$case: installed, status 0: $output"
  # CMake breaks its message's lines.
  [[ "$(tr '\n' ' ' <<<"$output" | tr -s ' ')" == *"$words"* ]] || fail "$case: the refusal does not say '$words': $output"
  written=$(find "$scratch/elsewhere" "$scratch/open" -mindepth 1
    find "$scratch/users" "$scratch/linked" -mindepth 1 ! -path "$scratch/users/lib" ! -path "$scratch/linked/lib" \
      ! -path "$scratch/linked/lib/Caskel")
  [[ -z "$written" ]] || fail "$case: root wrote $written"
done <<CASES
a folder of the prefix is a link|$scratch/linked|'$scratch/linked/lib/Caskel' is a link
a folder of the prefix is another user's|$scratch/users|'$scratch/users' belongs to the user 65534
the prefix would be made in a folder others may write|$scratch/open/prefix|'$scratch/open' may be written by others than its owner: everyone
CASES
# Staged (DESTDIR) into a folder of another user's, the copy would go wherever that user made a
# folder of it a link, before or while root copies: refused before root writes anything.
mkdir "$scratch/users-stage"
chown 65534:65534 "$scratch/users-stage"
status=0
output=$(cd "$scratch" && DESTDIR="$scratch/users-stage" "$checkout/scripts/install.sh" --prefix /opt/staged 2>&1) ||
  status=$?
((status != 0)) || fail "a staging folder of another user's was installed into, status 0: $output"
[[ "$(tr '\n' ' ' <<<"$output" | tr -s ' ')" == *"'$scratch/users-stage' on the way to it belongs to the user 65534"* ]] ||
  fail "the refusal does not name the staging folder of another user's: $output"
[[ -z "$(find "$scratch/users-stage" -mindepth 1)" ]] || fail "root wrote into another user's staging folder"

# The prefix itself may be a link: the copy goes to the folder it leads to, and the link stays.
ln -s prefix "$scratch/via"
(cd "$scratch" && "$checkout/scripts/install.sh" --prefix via)
[[ -L "$scratch/via" && -f "$scratch/prefix/lib/Caskel/Ombrel/manual.txt" ]] ||
  fail "the install through the prefix's link replaced the link: $(ls -la "$scratch")"

# What the owner staged outside the prefix (and its record's folder) is refused whole: root
# would copy it anywhere, /etc/cron.d among them, as its own.
cp "$checkout/CMakeLists.txt" "$scratch/project"
mkdir "$scratch/outside"
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<PROJECT
install(CODE [[file(WRITE "\$ENV{DESTDIR}$scratch/outside/planted" "the owner's")]])
PROJECT
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix fresh 2>&1) || status=$?
((status != 0)) || fail "a staging with a file outside the prefix was installed, status 0"
[[ "$output" == *"'${scratch#/}/outside/planted', outside the prefix"* ]] ||
  fail "the install does not name what it refused outside the prefix: $output"
[[ ! -e "$scratch/outside/planted" && ! -e "$scratch/fresh" ]] || fail "root copied a staging that held a file outside the prefix"
"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"

# A file the owner staged outside the program folder, where the prefix holds an administrator's
# file: the copy replaced that with the owner's as root's, and the record made its uninstaller
# remove it. It is refused as a shortcut's place is, before anything is copied or recorded.
mkdir -p "$scratch/admins/bin"
echo "the administrator's" >"$scratch/admins/bin/backup"
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<'PROJECT'
install(CODE [[file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/backup" "the owner's")]])
PROJECT
rm -f "$notes/recorder"
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix admins 2>&1) || status=$?
((status != 0)) || fail "a staged file over the administrator's file was installed, status 0"
[[ "$(cat "$scratch/admins/bin/backup")" == "the administrator's" ]] ||
  fail "root replaced the administrator's file with the one the owner staged: $output"
[[ "$(tr -s ' \n' '  ' <<<"$output")" == *"'$scratch/admins/bin/backup' is a file"* ]] ||
  fail "the refusal does not name the administrator's file: $output"
[[ ! -e "$notes/recorder" && ! -e "$scratch/admins/lib" ]] || fail "root recorded or copied an install it refused"
"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"

# Staged beside names a list of another language takes apart otherwise ("bin/[a" opened a CMake
# list element that ran to its end, and the check judged none of the names in it), the staged
# file over the administrator's is refused all the same; and so is a staged link whose text is
# the administrator's own link's (the record would have the uninstall remove it): a link is the
# install's only where the install made it.
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<'PROJECT'
install(CODE [[file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/backup" "the owner's")
foreach(name IN ITEMS a b c d e f g h)
  file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/[${name}" "the owner's")
endforeach()]])
PROJECT
rm -f "$notes/recorder"
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix admins 2>&1) || status=$?
((status != 0)) || fail "a staged file over the administrator's, beside names with '[', was installed, status 0"
[[ "$(cat "$scratch/admins/bin/backup")" == "the administrator's" ]] ||
  fail "root replaced the administrator's file, staged beside names with '[': $output"
[[ "$(tr -s ' \n' '  ' <<<"$output")" == *"'$scratch/admins/bin/backup' is a file"* ]] ||
  fail "the refusal beside names with '[' does not name the administrator's file: $output"
[[ ! -e "$notes/recorder" && ! -e "$scratch/admins/lib" ]] || fail "root recorded or copied an install it refused"
"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"
rm -rf "$scratch/admins"
mkdir -p "$scratch/admins/bin"
ln -s /opt/admins-tool "$scratch/admins/bin/tool"
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<'PROJECT'
install(CODE [[file(CREATE_LINK /opt/admins-tool "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/tool" SYMBOLIC)]])
PROJECT
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix admins 2>&1) || status=$?
((status != 0)) || fail "a staged link over the administrator's link of the same text was installed, status 0"
[[ "$(tr -s ' \n' '  ' <<<"$output")" == *"'$scratch/admins/bin/tool' is a link to '/opt/admins-tool'"* ]] ||
  fail "the refusal does not name the administrator's link: $output"
[[ "$(readlink "$scratch/admins/bin/tool")" == /opt/admins-tool && ! -e "$notes/recorder" && ! -e "$scratch/admins/lib" ]] ||
  fail "root recorded or copied an install over the administrator's link"
"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"

# Root reads nothing of the build folder: the owner's settings there are read as the owner, so
# a link to a file only root may read decides nothing (here, where to install). The build is
# left as it is, which a build of the owner's would rewrite.
cp "$checkout/scripts/build.sh" "$scratch/build.sh"
stand_in "$scratch/owners-build.sh" true
"${as_owner[@]}" cp "$scratch/owners-build.sh" "$checkout/scripts/build.sh"
"${as_owner[@]}" mv "$checkout/build/CMakeCache.txt" "$checkout/build/cache"
printf 'CMAKE_INSTALL_PREFIX:PATH=%s\n' "$scratch/named-by-roots-file" >"$scratch/secret/cache"
chmod 600 "$scratch/secret/cache"
"${as_owner[@]}" ln -s "$scratch/secret/cache" "$checkout/build/CMakeCache.txt"
output=$(cd "$scratch" && DESTDIR="$scratch/staged" "$checkout/scripts/install.sh" 2>&1) || true
[[ "$output" != *named-by-roots-file* && ! -e "$scratch/staged$scratch/named-by-roots-file" ]] ||
  fail "root read the owner's build settings through their link to a file of root's: $output"
"${as_owner[@]}" rm "$checkout/build/CMakeCache.txt"
"${as_owner[@]}" mv "$checkout/build/cache" "$checkout/build/CMakeCache.txt"
"${as_owner[@]}" cp "$scratch/build.sh" "$checkout/scripts/build.sh"

# Root reads the staged program data (to tell an earlier install's copy of it from the user's
# own files): a link the owner staged on the way to it would lead root into a folder of its own.
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<PROJECT
install(CODE [[file(CREATE_LINK "$scratch/secret" "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/Caskel/Ombrel/share" SYMBOLIC)]])
PROJECT
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix data-link 2>&1) || status=$?
((status != 0)) || fail "a staging whose program data lies behind a link was installed, status 0"
# Judged first as a staged link that leads out of the program folder, or as a link on the way
# to the program's data: named either way.
[[ "$output" == *"lib/Caskel/Ombrel/share' as a link, where the program's own data lies"* ||
  "$output" == *"the link 'lib/Caskel/Ombrel/share' to '$scratch/secret', which leads out of the program folder"* ]] ||
  fail "the install does not name the link on the way to the program's data: $output"
[[ ! -e "$scratch/data-link" ]] || fail "root copied a staging whose program data lies behind a link"
"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"

# A staging that holds what is neither a file, a folder nor a link (a pipe here; a stream could
# name a device) is refused whole.
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<'PROJECT'
install(CODE [[execute_process(COMMAND mkfifo "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/Caskel/Ombrel/pipe")]])
PROJECT
status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix prefix 2>&1) || status=$?
((status != 0)) || fail "a staging with a pipe in it was installed, status 0"
[[ "$output" == *"holds '"*"/lib/Caskel/Ombrel/pipe', which is neither a file, a folder nor a link"* ]] ||
  fail "the install does not name what it refused: $output"
[[ ! -e "$prefix/lib/Caskel/Ombrel/pipe" ]] || fail "the pipe was installed"

"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"

# Where the copy puts a shortcut stands a link of someone else's, or a file: root's copy replaced
# either. Each is refused before anything is copied or recorded, named (a link with where it
# leads), and kept.
for kept in link file; do
  rm -rf "$scratch/kept" "$notes/recorder"
  mkdir -p "$scratch/kept/bin"
  if [[ $kept == link ]]; then
    ln -s "$scratch/other-program" "$scratch/kept/bin/ombrel"
    words="'$scratch/kept/bin/ombrel' is a link to '$scratch/other-program'"
  else
    echo "mine" >"$scratch/kept/bin/ombrel"
    words="'$scratch/kept/bin/ombrel' is a file"
  fi
  status=0
  output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix kept 2>&1) || status=$?
  ((status != 0)) || fail "a $kept where a shortcut goes was replaced, status 0"
  # CMake breaks its messages into lines.
  [[ "$(tr -s ' \n' '  ' <<<"$output")" == *"$words"* ]] ||
    fail "the refusal of the $kept where a shortcut goes does not say \"$words\": $output"
  [[ "$(cd "$scratch/kept" && find . -mindepth 1 | sort | tr '\n' ' ')" == "./bin ./bin/ombrel " ]] ||
    fail "root wrote beside the $kept where a shortcut goes: $(find "$scratch/kept")"
  [[ ($kept == link && "$(readlink "$scratch/kept/bin/ombrel")" == "$scratch/other-program") ||
    ($kept == file && "$(cat "$scratch/kept/bin/ombrel")" == mine) ]] || fail "the $kept where a shortcut goes changed"
  [[ ! -e "$notes/recorder" ]] || fail "root recorded an install it refused"
done

# A TERM or an INT (Ctrl-C) to install.sh alone, while the owner stages, while root records, while
# root copies, ends every step of the install with it (no step of it carries on, and none records),
# and says what that leaves: nothing installed before the copy, as root records before it copies,
# and what it copied, recorded, once it copies. A hook holds the step until the signal is sent: the
# owner's install, the recorder, and root's copy (a tar first on the PATH that unpacks into the
# prefix and holds) each wait for notes/go once they have noted that they began.
cp "$checkout/build/src/uninstaller/brevane-record-installation" "$scratch/recorder"
# The processes still running that name the place.
naming() {
  local file line
  for file in /proc/[0-9]*/cmdline; do
    { line=$(tr '\0' ' ' <"$file"); } 2>/dev/null || continue
    [[ "$line" != *"$1"* ]] || echo "$line"
  done
}
# Root's copy is held once it has put everything in place, deaf to the stop: the staged
# install ends it all the same, and has still removed its work folders and said what it left
# when install.sh ends (install.sh killed it, ten seconds in, while it did).
printf '#!%s\n%s\n' "$(command -v bash)" "'$installer' \"\$@\" || exit
if [[ \$1 == place-staged ]]; then
  trap '' TERM INT HUP
  touch '$notes/copying'
  until [ -e '$notes/go' ]; do sleep 0.05; done
fi" >"$scratch/held-installer"
chmod 755 "$scratch/held-installer"
# The owner may hold their own removal of their staging (rm: a stopped rm holds root's runuser with
# it): root removes its own work folder first, and waits for the owner's a few seconds at most.
mkdir "$scratch/stalling"
printf '#!%s\n%s\n' "$(command -v bash)" "if [[ \$(id -u) != 0 && \" \$* \" == *' $scratch/tmp/'* ]]; then
  kill -STOP \$\$
fi
exec $(command -v rm) \"\$@\"" >"$scratch/stalling/rm"
chmod 755 "$scratch/stalling" "$scratch/stalling/rm"
while IFS='|' read -r step reached signal stall; do
  rm -f "$notes/$reached" "$notes/go" "$notes/recorder"
  path=$PATH
  [[ $stall != rm ]] || path=$scratch/stalling:$PATH
  if [[ $reached == copying ]]; then
    # Built once, then left as it is: the build copies the installer anew.
    "${as_owner[@]}" "$checkout/scripts/build.sh"
    "${as_owner[@]}" cp "$scratch/owners-build.sh" "$checkout/scripts/build.sh"
    "${as_owner[@]}" cp "$scratch/held-installer" "$checkout/build/src/uninstaller/brevane-install"
  elif [[ $reached == staging ]]; then
    "${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<PROJECT
install(CODE [[file(TOUCH "$notes/staging")
while(NOT EXISTS "$notes/go")
  execute_process(COMMAND sleep 0.05)
endwhile()]])
PROJECT
  else
    # Built once, then left as it is: the build writes the recorder anew.
    "${as_owner[@]}" "$checkout/scripts/build.sh"
    "${as_owner[@]}" cp "$scratch/owners-build.sh" "$checkout/scripts/build.sh"
    "${as_owner[@]}" tee -a "$checkout/build/src/uninstaller/brevane-record-installation" >/dev/null <<HOOK
touch "$notes/recording"
until [ -e "$notes/go" ]; do sleep 0.05; done
HOOK
  fi
  place=$scratch/stopped
  rm -rf "$place"
  # A command run in the background here ignores INT, as a terminal's Ctrl-C reaches none: the
  # install is started with it as a terminal starts it.
  rm -rf "$scratch/tmp"
  mkdir -m 1777 "$scratch/tmp"
  (cd "$scratch" && PATH=$path TMPDIR=$scratch/tmp exec env --default-signal=INT "$checkout/scripts/install.sh" \
    --prefix stopped) >"$scratch/stopped.log" 2>&1 &
  install=$!
  until [[ -e "$notes/$reached" ]]; do
    kill -0 "$install" 2>/dev/null || fail "$step: the install ended before the step began: $(cat "$scratch/stopped.log")"
    sleep 0.05
  done
  # The owner may make what the build knows a pipe that never ends: a stop reads nothing of the
  # checkout, and so ends all the same (it read whether the build had a package manager's layout).
  if [[ $stall == cache ]]; then
    "${as_owner[@]}" mv "$checkout/build/CMakeCache.txt" "$checkout/build/CMakeCache.kept"
    "${as_owner[@]}" mkfifo "$checkout/build/CMakeCache.txt"
  fi
  kill -"$signal" "$install"
  began=$SECONDS
  while kill -0 "$install" 2>/dev/null && ((SECONDS - began < 60)); do
    sleep 0.05
  done
  if [[ $stall == cache ]]; then
    "${as_owner[@]}" rm "$checkout/build/CMakeCache.txt"
    "${as_owner[@]}" mv "$checkout/build/CMakeCache.kept" "$checkout/build/CMakeCache.txt"
  fi
  status=0
  wait "$install" || status=$?
  ((SECONDS - began < 60)) || fail "$step: the stop took more than a minute: $(cat "$scratch/stopped.log")"
  carrying_on=$(naming "$place")
  touch "$notes/go"
  ((status == 128 + $(kill -l "$signal"))) ||
    fail "$step: a $signal to install.sh ended it with status $status: $(cat "$scratch/stopped.log")"
  [[ -z "$carrying_on" ]] || fail "$step: steps of the install carry on after it ended: $carrying_on"
  left=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 ! -user 65534)
  [[ -z "$left" ]] || fail "$step: the install left its work folders: $left: $(cat "$scratch/stopped.log")"
  left=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 -user 65534)
  if [[ $stall == rm ]]; then
    [[ -n "$left" ]] && grep -qF "the staging folder $left could not be removed as" "$scratch/stopped.log" ||
      fail "$step: the staging folder the owner kept ($left) is not named: $(cat "$scratch/stopped.log")"
    carrying_on=$(naming "$scratch/tmp")
    [[ -z "$carrying_on" ]] || fail "$step: the owner's held removal outlived the install: $carrying_on"
  else
    [[ -z "$left" ]] || fail "$step: the install left the owner's staging folder: $left: $(cat "$scratch/stopped.log")"
  fi
  # install.sh names the signal it got; root's staged install what that leaves.
  grep -qF "install.sh: stopped by SIG$signal, and no step of the install carries on" "$scratch/stopped.log" ||
    fail "$step: the install does not say that a $signal stopped it: $(cat "$scratch/stopped.log")"
  # Every line that says what stopped it names that signal: root's staged install, which
  # install.sh stops in turn, said a TERM had stopped it where an INT had.
  other=$(grep -F "stopped by SIG" "$scratch/stopped.log" | grep -vF "stopped by SIG$signal," || true)
  [[ -z "$other" ]] || fail "$step: a line names another signal than $signal: $other"
  # The last line says both what stopped it and what that left, as a user's install.sh says it:
  # it said "stopped by SIG$signal, and no step of the install carries on." alone, the words of
  # what was left being on the line before.
  last=$(tail -n 1 "$scratch/stopped.log")
  [[ "$last" =~ ^install\.sh:\ stopped\ by\ SIG$signal,\ and\ no\ step\ of\ the\ install\ carries\ on:\ [^\ ] ]] ||
    fail "$step: the last line does not say what the stop left: $last"
  if [[ $reached == copying ]]; then
    grep -qF "and no step of the install carries on: what it copied so far into $place is recorded: install again \
to complete it, and its uninstaller then removes all of it" "$scratch/stopped.log" ||
      fail "$step: the install does not say what its stop leaves: $(cat "$scratch/stopped.log")"
    # What it copies into the program folder is recorded as the program folder, which the
    # uninstaller removes whole, what it copies outside it each by its name.
    grep -qxF -- "$place/lib/Caskel/Ombrel" "$notes/recorder" && grep -qxF -- "$place/bin/ombrel" "$notes/recorder" ||
      fail "$step: root did not record before the copy what it copied: $(cat "$notes/recorder" 2>/dev/null)"
  else
    grep -qF "and no step of the install carries on: nothing was installed" "$scratch/stopped.log" || fail "$step: the install does not say what its stop leaves: $(cat "$scratch/stopped.log")"
    [[ ! -e "$place/lib" ]] || fail "$step: root copied into the prefix: $(find "$place")"
  fi
  "${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"
  "${as_owner[@]}" tee "$checkout/build/src/uninstaller/brevane-record-installation" >/dev/null <"$scratch/recorder"
  "${as_owner[@]}" cp "$scratch/build.sh" "$checkout/scripts/build.sh"
done <<STEPS
the owner's install into the staging|staging|TERM
root's recording|recording|TERM
root's recording|recording|INT
root's copy|copying|TERM
root's copy|copying|INT
root's copy, the owner holding their removal of the staging|copying|TERM|rm
root's copy, the owner making what the build knows a pipe|copying|TERM|cache
STEPS

# A full disk stops root's copy halfway: the record was written before it (what the copy wrote is
# an installation its uninstaller removes), and the install says so. The prefix is a small file
# system of its own, made in a mount namespace that goes with the install.
"${as_owner[@]}" dd if=/dev/zero of="$checkout/parts/big" bs=1M count=2 status=none
"${as_owner[@]}" tee -a "$checkout/CMakeLists.txt" >/dev/null <<'PROJECT'
install(FILES parts/big DESTINATION lib/Caskel/Ombrel)
PROJECT
rm -f "$notes/recorder"
mkdir "$scratch/small"
status=0
# What the full disk left is noted before the file system goes with the namespace: each file of
# the program folder that is not byte for byte its part, and every entry but the folders.
output=$(cd "$scratch" && unshare --mount -- bash -c 'mount -t tmpfs -o size=1m,mode=755 tmpfs "$1" || exit
"$2" --prefix "$1"
status=$?
for part in "$4"/*; do
  file=$1/lib/Caskel/Ombrel/${part##*/}
  if [[ -e $file ]] && ! cmp -s "$file" "$part"; then echo "cut short: ${file#"$1"/}"; fi
done >"$3/full-disk"
(cd "$1" && find . -mindepth 1 ! -type d -printf "%y %P\n") >>"$3/full-disk"
exit $status' full "$scratch/small" "$checkout/scripts/install.sh" "$notes" "$checkout/parts" 2>&1) || status=$?
((status != 0)) || fail "the install onto a full disk ended with status 0: $output"
[[ "$output" == *"the copy into $scratch/small failed (above), and stopped. what it copied so far into $scratch/small is recorded"* ]] ||
  fail "the install onto a full disk does not say what it leaves: $output"
grep -qxF -- "$scratch/small/lib/Caskel/Ombrel" "$notes/recorder" &&
  grep -qxF -- "$scratch/small/bin/ombrel" "$notes/recorder" ||
  fail "root did not record before the copy what it was to copy: $(cat "$notes/recorder" 2>/dev/null)"
# Every file is written whole before any is put in its place: the full disk leaves none cut
# short, and no file where a link goes.
! grep -q "^cut short" "$notes/full-disk" || fail "the full disk left a file cut short: $(cat "$notes/full-disk")"
! grep -qx "f bin/ombrel" "$notes/full-disk" || fail "the full disk left a file where a link goes: $(cat "$notes/full-disk")"
"${as_owner[@]}" tee "$checkout/CMakeLists.txt" >/dev/null <"$scratch/project"

# Stopped in the middle of root's copy (a TERM to the copy, as a stop of install.sh sends its
# steps; strace sends it as the copy puts its second file in place), the install leaves each
# place whole or as it was: no file where a link goes, the program folder open to all, no
# file cut short, and an install again completes it.
if command -v strace >/dev/null; then
  "${as_owner[@]}" "$checkout/scripts/build.sh"
  "${as_owner[@]}" cp "$scratch/owners-build.sh" "$checkout/scripts/build.sh"
  printf '#!%s\n%s\n' "$(command -v bash)" "if [[ \$1 == place-staged ]]; then
  exec strace -f -qq -o /dev/null -e trace=renameat,renameat2 -e inject=renameat,renameat2:signal=TERM:when=2 '$installer' \"\$@\"
fi
exec '$installer' \"\$@\"" >"$scratch/stopping-installer"
  chmod 755 "$scratch/stopping-installer"
  "${as_owner[@]}" cp "$scratch/stopping-installer" "$checkout/build/src/uninstaller/brevane-install"
  rm -rf "$scratch/midway"
  status=0
  output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix midway 2>&1) || status=$?
  ((status != 0)) || fail "an install whose copy was stopped ended with status 0: $output"
  [[ ! -f "$scratch/midway/bin/ombrel" || -L "$scratch/midway/bin/ombrel" ]] ||
    fail "the stopped copy left a file where a link goes: $(find "$scratch/midway" -printf '%y %m %P\n')"
  [[ "$(stat -c %a "$scratch/midway/lib/Caskel/Ombrel")" == 755 ]] ||
    fail "the stopped copy left the program folder closed: $(find "$scratch/midway" -printf '%y %m %P\n')"
  for file in ombrel manual.txt; do
    [[ ! -e "$scratch/midway/lib/Caskel/Ombrel/$file" ]] || cmp -s "$scratch/midway/lib/Caskel/Ombrel/$file" \
      "$checkout/parts/$file" || fail "the stopped copy left $file cut short"
  done
  "${as_owner[@]}" cp "$scratch/build.sh" "$checkout/scripts/build.sh"
  status=0
  output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix midway 2>&1) || status=$?
  ((status == 0)) || fail "the install again after a stopped copy ended with status $status: $output"
  [[ -L "$scratch/midway/bin/ombrel" ]] && cmp -s "$scratch/midway/lib/Caskel/Ombrel/ombrel" "$checkout/parts/ombrel" ||
    fail "the install again after a stopped copy did not complete it: $(find "$scratch/midway" -printf '%y %m %P\n')"
else
  echo "the stop in the middle of root's copy skipped: it needs strace, to stop the copy at a step of its own"
fi
echo "installed as root from what the owner staged, nothing written into the checkout"
