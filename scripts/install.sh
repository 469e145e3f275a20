#!/usr/bin/env bash
# Usage: scripts/install.sh [--keep-debug-information] [--prefix DIR] [OTHER cmake --install ARGUMENTS ...]
# Installs what is missing to build, builds everything the install copies and installs it
# (into /usr/local unless --prefix names another folder; DESTDIR stages it). The programs
# are installed stripped of their debug information (most of their size) unless
# --keep-debug-information is given. The install itself refuses before it writes anything
# when a part of it is not built. The default layout is staged, judged, recorded and copied
# whole or not at all as root's staged install does it (install-owners-stage.sh), whoever runs
# it. A prefix this user cannot write is said at once, with the
# command that installs as root (sudo); run as root in another user's checkout, the build
# is that user's, so that what is built there stays theirs to build again, and so is the
# install, into a staging folder of theirs that root installs from (install-owners-stage.sh).
#
# The script is one block, which bash reads whole before it runs any of it: run as root in
# another user's checkout, it reads nothing more of this file, which that user may change while
# it runs.
{
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Nothing the install makes may be written by the group or by others at any moment, whatever
# the umask (002 lets the group write what CMake makes before it gives it its mode): the umask
# takes their write rights away as well, and keeps whatever else it took.
umask "$(printf '%04o' $((8#$(umask) | 8#022)))"
# The arguments but the prefix, which is passed as a folder of its own, made whole.
passed=()
strip=(--strip)
prefix=""
expect_prefix=no
for argument in "$@"; do
  if [[ $expect_prefix == yes ]]; then
    prefix=$argument
    expect_prefix=no
  elif [[ "$argument" == --prefix ]]; then
    expect_prefix=yes
  elif [[ "$argument" == --prefix=* ]]; then
    prefix=${argument#--prefix=}
  elif [[ "$argument" == --keep-debug-information ]]; then
    strip=()
  else
    passed+=("$argument")
  fi
done
# A prefix whose name the install cannot carry into its record is refused before anything is
# built or installed, as cmake --install refuses it (cmake/InstallPrefixCheck.cmake says why
# each character): what it installed there nothing could remove.
refuse_unrecordable() {
  local what=$1 place=$2 character
  for character in ';' '\' '[' ']'; do
    if [[ "$place" == *"$character"* ]]; then
      echo "$(basename "$0"): Ombrel was not installed: $what '$place' holds a '$character', which the install" \
        "cannot carry into the installation record, so nothing could remove what it installed." \
        "Choose a folder without '$character'." >&2
      exit 1
    fi
  done
  # The blanks cmake --install drops are these six ASCII ones, whatever the language: a name
  # ending in another (U+3000, which a UTF-8 language counts as a space) it keeps.
  if [[ "$what" == "the prefix" && "$place" == *[$' \t\n\v\f\r'] ]]; then
    echo "$(basename "$0"): Ombrel was not installed: the prefix '$place' ends with a blank (a space or a tab)," \
      "which cmake --install drops, so it would install into another folder. Give the prefix without it." >&2
    exit 1
  fi
  if ! printf '%s' "$place" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    echo "$(basename "$0"): Ombrel was not installed: $what '$place' is not UTF-8 throughout, and the" \
      "installation record, which is, would name another folder. Choose a folder whose name is UTF-8." >&2
    exit 1
  fi
  # cmake --install refuses such a value of --prefix as an option, and the tools judging the
  # prefix here would read it as one too.
  if [[ "$what" == "the prefix" && "$place" == -* ]]; then
    echo "$(basename "$0"): Ombrel was not installed: $what '$place' starts with '-', which cmake --install takes" \
      "for an option. Give \"./$place\" for a folder of that name here, or the folder's whole path." >&2
    exit 1
  fi
  if [[ "$place" == "~"* ]]; then
    echo "$(basename "$0"): Ombrel was not installed: $what '$place' starts with '~', which the install does" \
      "not take for a home folder everywhere: it would put its files and its record in different folders." \
      "Give the folder's whole path, such as \"$HOME/.local\", or \"./$place\" for a folder of that name here." >&2
    exit 1
  fi
}
refuse_unrecordable "the prefix" "$prefix"
refuse_unrecordable "the staging folder DESTDIR" "${DESTDIR:-}"
# Run as root in another user's checkout, that user builds and stages the install, and reads
# the build's settings: root opens no place of the checkout, which its owner may have made a
# link to a file only root may read, or a pipe.
as_owner=()
owner=$(stat -c %u "$root")
# The scripts and CMake files root runs: the checkout's own, but for root in another user's
# checkout, who may change them while they build (for minutes) and before root runs them: root
# takes them as they are now, handed over by that user as one stream (root opens nothing of the
# checkout), into a folder of root's, and runs them from there alone. That folder leads to the
# build folder for that user's own steps (install-owners-stage.sh runs that user's install in it),
# which they reach through it.
scripts=$root/scripts
if [[ $(id -u) -eq 0 && $owner -ne 0 ]]; then
  as_owner=(runuser -u "$(id -nu "$owner")" --)
  roots_copy=$(mktemp -d)
  trap 'rm -rf -- "$roots_copy"' EXIT
  if ! (cd / && "${as_owner[@]}" tar -C "$root" -chf - -- scripts cmake) |
    tar -C "$roots_copy" -xf - --no-same-owner --no-same-permissions; then
    echo "$(basename "$0"): the scripts of $root could not be taken as $(id -nu "$owner") hands them over" \
      "(above), so nothing was installed." >&2
    exit 1
  fi
  # Only files and folders: a link there root would follow, a pipe or a device read.
  strange=$(find "$roots_copy" -mindepth 1 ! -type f ! -type d -printf '%P\n' -quit)
  if [[ -n "$strange" ]]; then
    echo "$(basename "$0"): $root holds '$strange', which is neither a file nor a folder, where its scripts lie," \
      "so nothing was installed." >&2
    exit 1
  fi
  chmod -R -- u=rwX,go=rX,a-st "$roots_copy"
  chmod 711 "$roots_copy"
  ln -s -- "$root/build" "$roots_copy/build"
  scripts=$roots_copy/scripts
fi
# The value of the build's setting NAME:TYPE, or nothing.
build_setting() {
  (cd / && "${as_owner[@]}" sed -n "s/^$1=//p" "$root/build/CMakeCache.txt" 2>/dev/null) || true
}
if [[ -z "$prefix" ]]; then
  prefix=$(build_setting CMAKE_INSTALL_PREFIX:PATH)
fi
install_prefix=${prefix:-/usr/local}
# cmake --install takes only a whole path: a relative prefix is made one here, below the folder
# this runs in, as it always was.
if [[ "$install_prefix" != /* ]]; then
  install_prefix=$(realpath -ms -- "$install_prefix")
fi
prefix=${DESTDIR:-}$install_prefix
# The system takes no name longer than 4095 bytes, and the install's names below the prefix take
# up to 100 bytes (cmake/InstallPrefixCheck.cmake refuses a longer prefix as well).
written=$(realpath -ms -- "$prefix")
written_length=$(printf '%s' "$written" | wc -c)
if ((written_length > 3994)); then
  echo "$(basename "$0"): Ombrel was not installed: the folder it would install into, '$written', is longer than" \
    "3994 bytes, and the install's names below it take up to 100 bytes more, past the 4095 bytes the system" \
    "takes for a name: it would stop halfway. Choose a shorter prefix." >&2
  exit 1
fi

# The install writes below the prefix (the program folder in lib/, links in bin/ and share/,
# its record in etc/): each of these, or the nearest folder on the way to it that exists, must
# take new entries. Said before anything is built, in place of CMake's "Maybe need
# administrative privileges" after it.
unwritable=""
for place in "$prefix" "$prefix/bin" "$prefix/lib" "$prefix/share" "$prefix/etc"; do
  until [[ -e "$place" || "$place" == / || "$place" == . ]]; do
    place=$(dirname -- "$place")
  done
  if [[ ! -w "$place" ]]; then
    unwritable=$place
    break
  fi
done
# On a file system mounted read-only nobody may write, root neither: that is what is said.
if [[ -n "$unwritable" && ",$(findmnt -n -o OPTIONS --target "$unwritable" 2>/dev/null)," == *,ro,* ]]; then
  echo "$(basename "$0"): '$unwritable' lies on a file system mounted read-only, so nothing was installed into" \
    "$prefix: nobody may write there, root neither. Install into a prefix on a file system that may be written," \
    "or mount this one for writing first." >&2
  exit 1
fi
if [[ -n "$unwritable" ]]; then
  as_root="$(printf '%q ' "$0" "$@")"
  if command -v sudo >/dev/null; then
    way="run it through sudo: sudo ${as_root% }"
  else
    way="run it as root (for example through su): ${as_root% }"
  fi
  echo "$(basename "$0"): $(id -un) may not write into $unwritable, so nothing was installed into $prefix." \
    "To install for all users, $way" >&2
  exit 1
fi

# The install refuses, before it writes anything, a prefix in which a folder it writes into is
# a link: its uninstaller follows no link. Said here for the prefix's own folders before the
# build as well; the install names any deeper one.
written=(bin lib share)
# The prefix /usr keeps its record in /etc/xdg, outside it.
[[ $(realpath -m -- "$prefix") == /usr ]] || written+=(etc)
# A package manager's install has no uninstaller: it may write through any link.
if [[ $(build_setting OMBREL_INSTALL_UNINSTALLER:BOOL) == OFF ]]; then
  written=()
fi
for folder in "${written[@]}"; do
  if [[ -z "${DESTDIR:-}" && -L "$prefix/$folder" ]]; then
    echo "$(basename "$0"): Ombrel was not installed, and nothing was written: '$prefix/$folder' is a link" \
      "(to '$(readlink "$prefix/$folder")'), and the install would write through it. Its uninstaller follows" \
      "no link, so it could never remove what lies behind one. Install with --prefix naming a folder in which" \
      "bin, etc, lib and share are folders rather than links (the prefix itself may be a link), or make" \
      "'$prefix/$folder' a folder of its own." >&2
    exit 1
  fi
done

# A signal stops every step with the script (stoppable-step.sh says how), and says what the
# install left: while cmake --install runs, that is judged then, as its end is.
source "$scripts/stoppable-step.sh"
step="nothing was installed."
installing=no
# The line that ends a stopped or failed install, after all else that reached standard error:
# cmake --install, stopped, passes on nothing more, and its staged install writes its own line
# straight where cmake's lines go, after the last of them, where this script's own writing,
# into a file (> log 2>&1), stands before it and would overwrite it.
last_line() {
  local errors appended
  exec {errors}>&2
  if { exec {appended}>>"/proc/self/fd/$errors"; } 2>/dev/null; then
    echo "$1" >&"$appended"
    exec {appended}>&-
  else
    echo "$1" >&2
  fi
  exec {errors}>&-
}
stopped_step_said() {
  local left=$step
  [[ $installing == no ]] || left=$(what_the_install_left)
  last_line "$(basename "$0"): stopped by SIG$1, and no step of the install carries on${left:+: }${left:-.}"
}
stoppable_step "$scripts/install-deps.sh"
stoppable_step "${as_owner[@]}" "$root/scripts/build.sh" --target ombrel_installable
# Read once, as built: a stop reads nothing of the checkout, whose owner could make it a pipe
# that never ends and so hold root's stop for ever.
package_layout=$(build_setting OMBREL_INSTALL_UNINSTALLER:BOOL)
# The record is written anew (as another file) before anything else: unchanged, the install
# wrote nothing.
record=$prefix/etc/xdg/Caskel/Ombrel.conf
[[ $(realpath -m -- "$prefix") != /usr ]] || record=${DESTDIR:-}/etc/xdg/Caskel/Ombrel.conf
record_before=$(stat -c %i -- "$record" 2>/dev/null || true)
# The record may stay as it was where an earlier stopped install wrote the same one: the
# program folder tells whether this one then put anything in place.
program_folder=$prefix/lib/Caskel/Ombrel
program_folder_before=$(stat -c '%i %.9Z' -- "$program_folder" 2>/dev/null || true)
# What a stopped or failed install left, and what removes it, in words.
what_the_install_left() {
  local uninstaller=$program_folder/brevane-uninstall
  if [[ $package_layout == OFF ]]; then
    echo "A package manager's layout keeps no record: what it wrote so far lies in $prefix."
  elif [[ $(stat -c %i -- "$record" 2>/dev/null || true) == "$record_before" &&
    $(stat -c '%i %.9Z' -- "$program_folder" 2>/dev/null || true) == "$program_folder_before" ]]; then
    echo "It wrote nothing."
  elif [[ -n "${DESTDIR:-}" ]]; then
    echo "What it staged so far lies in $prefix: mend what stopped it and stage again."
  elif [[ -x "$uninstaller" && ! -L "$uninstaller" ]]; then
    echo "What it wrote so far is recorded, and its uninstaller is in place: run '$uninstaller' Ombrel to remove \
all of it, or mend what stopped it and install again."
  else
    echo "What it wrote so far is recorded, but its uninstaller is not in place yet: mend what stopped it (a full \
disk: make room) and install again, and its uninstaller then removes all of it."
  fi
}
if ((${#as_owner[@]} == 0)); then
  # cmake --install installs the default layout as root's staged install installs it
  # (cmake/OmbrelInstall.cmake says when, install-owners-stage.sh how): staged by a cmake --install
  # of this build, judged, recorded and copied whole or not at all by brevane-install, which says
  # what a stop or a full disk left. A package manager's layout it writes in place.
  installed=(cmake --install "$root/build" "${strip[@]}" "${passed[@]}" --prefix "$install_prefix")
  installing=yes
  ended=0
  stoppable_step "${installed[@]}" || ended=$?
  installing=no
  # cmake --install ended by a signal this script did not get (a kill of cmake alone, or a
  # Ctrl-C where this script was started to ignore INT) ends by no error of its own: that is
  # said, and the script ends as cmake did.
  if ((ended > 128)) && signal=$(kill -l "$ended" 2>/dev/null) && [[ "$signal" =~ ^(HUP|INT|TERM|KILL|QUIT|PIPE)$ ]]; then
    last_line "$(basename "$0"): cmake --install was stopped by SIG$signal, and no step of the install carries on: \
$(what_the_install_left)"
    exit "$ended"
  fi
  if ((ended != 0)); then
    last_line "$(basename "$0"): Ombrel's install into $prefix did not finish (above). $(what_the_install_left)"
    exit 1
  fi
else
  # The owner may change their checkout while root works: root writes nothing there and reads
  # no place of it, but takes what the owner staged (install-owners-stage.sh says how, and what
  # a stop leaves).
  # It takes INT as this script does, to say what stopped it (stoppable-step.sh), and this script
  # then what that left, as it says it of a user's install.
  step=""
  installing=yes
  stoppable_step env --default-signal=INT "$scripts/install-owners-stage.sh" "$(id -nu "$owner")" \
    "$(realpath -ms -- "$install_prefix")" \
    "${strip[@]}" "${passed[@]}"
fi
exit
}
