#!/usr/bin/env bash
# Usage: scripts/install-owners-stage.sh [--from-cmake-install CMAKE BUILD] OWNER PREFIX [cmake --install ARGUMENTS ...]
# Run for every install of the default layout into its real place (no DESTDIR): by cmake --install
# of a user's own build (--from-cmake-install, OWNER that user, who stages and copies alike with
# their own rights), which scripts/install.sh runs in a user's own checkout, and by
# scripts/install.sh as root in a checkout of OWNER's once OWNER has built it, where it installs
# that build into PREFIX (absolute, as given; DESTDIR stages it) without root writing anything
# into the checkout or reading any place of it. OWNER may change the checkout at any moment, a
# file for a link to one of root's among them: CMake run by root there would write its list of
# installed files through such a link, and copy what a link on the way to a built file leads
# to into the prefix for everyone to read. So OWNER installs into a staging folder of their
# own, with OWNER's rights alone, and hands it over as one stream; root unpacks it into a
# folder only root may enter, where nobody can change it, takes nothing in it but files,
# folders and links, and nothing but what lies below PREFIX and the record in its settings
# folder, makes every file root's and readable by all, writable by root alone, judges the
# prefix as a plain install does (cmake/InstallPlaceCheck.cmake, and brevane-install for every
# folder and place the staging names: no link on the way to a folder it copies into, none
# another user may change, nothing but what the earlier install made where it puts a file or a
# link), records the installation itself, naming only what it is to copy, and copies it into
# the prefix through no link, whole or not at all (brevane-install, which reads the staging
# itself: what is judged is what is copied, and no name passes through a list on the way).
# What root trusts of the checkout is what it runs: its scripts, and the programs OWNER built
# (it installs them, and the uninstaller among them runs as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=scripts/install.sh
cmake_command=cmake
build=$root/build
# cmake --install that runs this script, whose install it is: its lines are cmake's, and it stops
# with cmake (below).
caller=""
if [[ "${1:-}" == --from-cmake-install ]]; then
  cmake_command=$2
  build=$3
  shift 3
  program="cmake --install"
  caller=$PPID
fi
owner=$1
prefix=$2
shift 2
# cmake knows its user by number alone: the lines name the user.
if [[ "$owner" =~ ^[0-9]+$ ]]; then
  owner=$(id -nu -- "$owner" 2>/dev/null || printf '%s' "$owner")
fi
# Nothing the install makes may be written by the group or by others at any moment, whatever
# the umask (002 lets the group write what CMake makes before it gives it its mode): the umask
# takes their write rights away as well, and keeps whatever else it took.
umask "$(printf '%04o' $((8#$(umask) | 8#022)))"
as_owner=(runuser -u "$owner" --)
staging_words="as $owner, into a staging folder of theirs,"
if [[ "$owner" == "$(id -u)" || $(id -u "$owner" 2>/dev/null) == $(id -u) ]]; then
  as_owner=()
  staging_words="into a staging folder"
fi
record_name=Caskel/Ombrel.conf

# A signal stops every step with the script (stoppable-step.sh says how).
source "$root/scripts/stoppable-step.sh"
nothing_installed="nothing was installed into ${DESTDIR:-}$prefix"
stopped_copy=$nothing_installed
# The record and its identity before the recorder runs: a stop once the recorder has put the
# record in place, before the script has gone on, leaves that record, whose words then follow it.
record_place=""
record_before=""
what_the_stop_left() {
  if [[ "$stopped_copy" == "$nothing_installed" && -n "$record_place" &&
    $(stat -c %i -- "$record_place" 2>/dev/null || true) != "$record_before" ]]; then
    echo "its record $record_place stands, though nothing was copied into ${target}$prefix yet: install again, and \
its uninstaller then removes all of it"
  else
    echo "$stopped_copy"
  fi
}
stopped_step_said() {
  local left
  left=$(what_the_stop_left)
  local said="$program: stopped by SIG$1, and no step of the install carries on: $left."
  # cmake, stopped, passes on nothing more the script says, and writes nothing more itself: the
  # line goes where cmake's own go.
  if [[ -n "$caller" ]] && cmake_passes_nothing_on; then
    if [[ "$1" == TERM && -e "$work/cmake-stopped" ]]; then
      said="$program: stopped by a signal, and no step of the install carries on: $left."
    fi
    if [[ -n "$cmake_errors" ]] && { echo "$said" >&"$cmake_errors"; } 2>/dev/null; then
      return
    fi
    if { echo "$said" >>"/proc/$caller/fd/2"; } 2>/dev/null; then
      return
    fi
  fi
  echo "$said" >&2
}

work=$(mktemp -d)
owners_stage=""
watcher=""
cleanup() {
  if [[ -n "$watcher" ]]; then
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
  fi
  rm -rf -- "$work"
  # The owner's removal of their staging is theirs to hold (a stopped rm holds runuser with
  # it): root's own folder goes first, and root waits a few seconds for theirs at most.
  if [[ -n "$owners_stage" ]] && ! timeout --kill-after=1 5 "${as_owner[@]}" rm -rf -- "$owners_stage"; then
    echo "$program: the staging folder $owners_stage could not be removed as $owner: remove it as $owner." >&2
  fi
}
trap cleanup EXIT
mkdir "$work/tree" "$work/tools"

# cmake --install takes INT and TERM itself while it runs this script, and then waits for the
# script to end before it ends by that signal, passing on nothing the script says meanwhile: a
# signal to cmake alone would let the install carry on to its end. So the script watches cmake:
# once cmake holds INT and TERM back (it handles one of them, and waits) or is gone, the script
# stops as on a TERM of its own, and says what that left where cmake's own lines go.
if [[ -n "$caller" ]]; then
  # A signal cmake is gone on (HUP) leaves nothing to read what the script says: its lines are
  # lost then, and the script still ends every step and removes its work folders.
  trap '' PIPE
  # Whether cmake has been stopped: it is gone (the script has another parent), or it holds INT
  # or TERM back where it did not as the script started (it handles one of them, and waits).
  # Each status is read whole at once: read line by line, it changes between the reads, and a
  # line may be missed.
  cmake_held=""
  cmake_stopped() {
    local status blocked
    status=$(<"/proc/$$/status") 2>/dev/null || return 0
    [[ "$status" =~ $'\n'PPid:[[:space:]]*([0-9]+) && ${BASH_REMATCH[1]} == "$caller" ]] || return 0
    status=$(<"/proc/$caller/status") 2>/dev/null || return 0
    [[ "$status" =~ $'\n'SigBlk:[[:space:]]*([0-9a-f]+) ]] || return 0
    blocked=$((16#${BASH_REMATCH[1]}))
    [[ -n "$cmake_held" ]] || cmake_held=$blocked
    (((blocked & ~cmake_held) & 16#4002))
  }
  cmake_stopped || true
  # Whether cmake passes on nothing more the script says: it is stopped, or about to be, as a
  # stop of the whole install leaves it (stoppable-step.sh holds every process of it with a STOP
  # before it sends each its signal, this script before cmake), or it is gone, or it has a HUP
  # coming, which ends it at once.
  cmake_passes_nothing_on() {
    local status
    cmake_stopped && return 0
    status=$(<"/proc/$caller/status") 2>/dev/null || return 0
    [[ "$status" =~ $'\n'State:[[:space:]]*[Tt] ]] && return 0
    [[ "$status" =~ $'\n'SigPnd:[[:space:]]*([0-9a-f]+) ]] || return 0
    local pending=$((16#${BASH_REMATCH[1]}))
    [[ "$status" =~ $'\n'ShdPnd:[[:space:]]*([0-9a-f]+) ]] || return 0
    pending=$((pending | 16#${BASH_REMATCH[1]}))
    # HUP, INT, KILL, TERM and STOP.
    ((pending & 16#44103))
  }
  # cmake's own standard error, held from the start where it is a terminal or a file: a HUP
  # ends cmake at once, and with it the way the script's lines reach the user, but not this
  # one, and a terminal a HUP closed takes nothing, which costs nothing. A pipe is not held:
  # a named one whose reader is gone would hold the script in its open for ever.
  cmake_errors=""
  if [[ -c "/proc/$caller/fd/2" || -f "/proc/$caller/fd/2" ]]; then
    { exec {cmake_errors}>>"/proc/$caller/fd/2"; } 2>/dev/null || cmake_errors=""
  fi
  watch_cmake() {
    local never
    exec {never}<> <(:)
    until cmake_stopped; do
      read -r -t 0.1 -u "$never" || true
    done
    : >"$work/cmake-stopped"
    kill -TERM $$
  }
  watch_cmake </dev/null >/dev/null 2>&1 &
  watcher=$!
fi

owners_stage=$(cd / && "${as_owner[@]}" mktemp -d)
# The owner's own install, into the staging folder: whatever it writes or reads, it does with
# the owner's rights, in the owner's folders.
owners_install() {
  cd / && "${as_owner[@]}" env DESTDIR="$owners_stage" "$cmake_command" --install "$build" "$@" --prefix "$prefix"
}
if ! stoppable_step owners_install "$@"; then
  echo "$program: the install $staging_words failed (above), so nothing was" \
    "installed into ${DESTDIR:-}$prefix." >&2
  exit 1
fi
# Handed over as bytes: root opens nothing the owner can change. tar refuses names that climb
# out with "..", and makes a link that leads out of the folder only once everything is unpacked.
handed() {
  local from=$1 to=$2
  shift 2
  (cd / && "${as_owner[@]}" tar -C "$from" -cf - -- "$@") | tar -C "$to" -xf - --no-same-owner --no-same-permissions
}
stoppable_step handed "$owners_stage" "$work/tree" .
# A stream may claim anything, a device or a pipe among them: only files, folders and links go.
strange=$(find "$work/tree" ! -type f ! -type d ! -type l -printf '%P\n' -quit)
if [[ -n "$strange" ]]; then
  echo "$program: what $owner staged holds '$strange', which is neither a file, a folder nor a link, so" \
    "nothing was installed into ${DESTDIR:-}$prefix." >&2
  exit 1
fi
chmod -R -- u=rwX,go=rX,a-st "$work/tree"

# Root takes only what a plain install writes: what lies below the prefix, and the record in
# its settings folder (/etc/xdg for the prefix /usr, <prefix>/etc/xdg otherwise). Anything else
# the owner staged would be copied as root's wherever it named, /etc/cron.d among them.
prefix_in_tree=${prefix#/}
settings=${prefix%/}/etc/xdg
if [[ "$prefix" == /usr ]]; then
  settings=/etc/xdg
fi
record_in_tree=${settings#/}/$record_name
# The folder that holds a path relative to the staging (no "./" before it, no "/" after it), as
# dirname names it, without a program started for each of the hundreds of names (under load,
# a second or two of the install).
parent_of() {
  if [[ "$1" == */* ]]; then
    REPLY=${1%/*}
  else
    REPLY=.
  fi
}
declare -A on_the_way=()
for place in "$prefix_in_tree" "$record_in_tree"; do
  while [[ "$place" != . && -n "$place" ]]; do
    on_the_way[$place]=1
    parent_of "$place"
    place=$REPLY
  done
done
unset "on_the_way[$record_in_tree]"
taken() {
  local entry=$1
  if [[ "$entry" == *[$';\n']* ]]; then
    return 1
  elif [[ -z "$prefix_in_tree" || "$entry" == "$prefix_in_tree"/* ]]; then
    return 0
  elif [[ "$entry" == "$record_in_tree" ]]; then
    [[ -f "$work/tree/$entry" && ! -L "$work/tree/$entry" ]]
  else
    [[ -n "${on_the_way[$entry]:-}" && -d "$work/tree/$entry" && ! -L "$work/tree/$entry" ]]
  fi
}
while IFS= read -r -d '' entry; do
  if ! taken "$entry"; then
    echo "$program: what $owner staged holds '$entry', outside the prefix $prefix and its record's folder" \
      "$settings (or a link on the way to them, or a name with a ';' or a line break, which the install" \
      "cannot check), so nothing was installed into ${DESTDIR:-}$prefix." >&2
    exit 1
  fi
done < <(cd "$work/tree" && find . -mindepth 1 -depth -printf '%P\0')
if [[ ! -d "$work/tree/$prefix_in_tree" ]]; then
  echo "$program: $owner staged nothing into the prefix, so nothing was installed into ${DESTDIR:-}$prefix." >&2
  exit 0
fi
staged_record=""
if [[ -f "$work/tree/$record_in_tree" ]]; then
  staged_record=$record_in_tree
fi
recorded_prefix=$prefix
if [[ -z "${DESTDIR:-}" ]]; then
  recorded_prefix=$(realpath -m -- "$prefix")
fi
program_folder=lib/Caskel/Ombrel
# The folders of the layout that are not there yet are the install's, as a plain install finds
# them: those that hold the program folder and the shortcuts, links the staging holds
# outside the program folder.
record_arguments=()
if [[ -n "$staged_record" && -z "${DESTDIR:-}" ]]; then
  declare -A layout=()
  while IFS= read -r -d '' place; do
    parent_of "$place"
    folder=$REPLY
    while [[ "$folder" != . ]]; do
      layout[$folder]=1
      parent_of "$folder"
      folder=$REPLY
    done
  done < <(cd "$work/tree/${prefix#/}" 2>/dev/null && find . -type l ! -path "./$program_folder/*" -printf '%P\0'; printf '%s\0' "$program_folder")
  for folder in "${!layout[@]}"; do
    if [[ ! -e "$prefix/$folder" && ! -L "$prefix/$folder" ]]; then
      record_arguments+=(--folder "$recorded_prefix/$folder")
    fi
  done
  if [[ -d "$prefix/$program_folder" && ! -L "$prefix/$program_folder" ]]; then
    record_arguments+=(--installed-over "$recorded_prefix/$program_folder")
  fi
fi

# The prefix's own folders, the record's and those of an earlier install's program folder are
# judged on the target system as a plain install judges them, before anything is written: no
# folder on the way another user may change, as the judge the owner built (handed over as the
# recorder is) finds it.
if ! handed "$build/src/uninstaller" "$work/tools" brevane-judge-way 2>/dev/null; then
  rm -f -- "$work/tools/brevane-judge-way"
fi
"$cmake_command" -DOMBREL_CHECKED_PREFIX="$prefix" -DOMBREL_CHECKED_PROGRAM_FOLDER="$program_folder" \
  -DOMBREL_CHECKED_FOLDERS="" -DOMBREL_CHECKED_RECORD_FOLDER="$settings/Caskel" \
  -DOMBREL_CHECKED_DESTDIR="${DESTDIR:-}" -DOMBREL_WAY_JUDGE="$work/tools/brevane-judge-way" \
  -P "$root/cmake/InstallPlaceCheck.cmake"

# Every folder the staging holds, and every place it puts a file or a link, is judged by the
# program that then copies them (brevane-install, built by the owner and handed over as the
# recorder is), reading the staging itself: no link on the way to a folder it copies into
# (the copy writes through none), none another user may change, and, outside the program
# folder, nothing but what the earlier install made where it puts a file or a link: the copy
# would replace anything else, an administrator's own file or link among them, and the record
# would have its uninstaller remove it.
if ! handed "$build/src/uninstaller" "$work/tools" brevane-install 2>/dev/null; then
  echo "$program: the program that judges and copies what $owner staged, brevane-install, is not built, so nothing" \
    "was installed into ${DESTDIR:-}$prefix. Build the target ombrel_installable (install.sh builds it) and install" \
    "again." >&2
  exit 1
fi
leave_out=()
if [[ -n "$staged_record" && "$staged_record" == "$prefix_in_tree"/* ]]; then
  leave_out=(--leave-out "${staged_record#"$prefix_in_tree"/}")
fi
"$work/tools/brevane-install" judge-staged Ombrel "$work/tree/$prefix_in_tree" "${DESTDIR:-}$prefix" \
  "$program_folder" "$recorded_prefix" "${DESTDIR:-}$settings" "${leave_out[@]}"

# Root reads the staged program data (to move the user's files out of an earlier install's
# program folder, below), so no link the owner staged may lead it elsewhere.
data_source=$prefix_in_tree/$program_folder/share/Caskel/Ombrel
if [[ -n "$staged_record" && -z "${DESTDIR:-}" ]]; then
  place=$data_source
  while [[ "$place" != "$prefix_in_tree" && "$place" != . ]]; do
    if [[ -L "$work/tree/$place" ]]; then
      echo "$program: what $owner staged holds '$place' as a link, where the program's own data lies," \
        "so nothing was installed into $prefix." >&2
      exit 1
    fi
    parent_of "$place"
    place=$REPLY
  done
fi

# Recorded before root writes anything into the prefix, as a plain install records itself: a
# copy that stops (a signal, a full disk) leaves a record of all it may have copied. What each
# file is, the record takes from the copy's source, seen where the files are to lie.
target=${DESTDIR:-}
if [[ -n "$staged_record" ]]; then
  # The recorder the owner built, a program root runs as it runs the uninstaller.
  stoppable_step handed "$build/src/uninstaller" "$work/tools" brevane-record-installation
  view=$work/tree
  if [[ "$recorded_prefix" != / ]]; then
    view=$work/view
    mkdir -p -- "$view$(dirname -- "$recorded_prefix")"
    ln -s -- "$work/tree/$prefix_in_tree" "$view$recorded_prefix"
  fi
  record_arguments+=(--destdir "$view")
  # The record written before the copy names what the copy puts outside the program folder, and
  # the program folder, which the uninstaller removes whole; the one written once everything is
  # in place names every file too. A record that names files of the program folder is so a
  # finished install's, and one that names none an install's that may have stopped before it
  # made its program folder, whose folders made on the way an install again names as made.
  outside=()
  inside=()
  while IFS= read -r -d '' file; do
    file=/$file
    if [[ "$file" == "$prefix"/* ]]; then
      file=$recorded_prefix/${file#"$prefix"/}
    fi
    if [[ "$file" == "$recorded_prefix/$program_folder"/* ]]; then
      inside+=(--file "$file")
    else
      outside+=(--file "$file")
    fi
  done < <(cd "$work/tree" && find . ! -type d ! -path "./$staged_record" -printf '%P\0' | sort -z)
  recorded() {
    "$work/tools/brevane-record-installation" "${target}$settings" Ombrel "$recorded_prefix" \
      "$recorded_prefix/$program_folder" --shortcuts-of "$work/tree$settings" "${record_arguments[@]}" "$@"
  }
  echo "-- Recording the installation in: ${target}$settings/$record_name, before it is copied (should the copy" \
    "stop, install again: its uninstaller then removes all it copied)"
  record_place=${target}$settings/$record_name
  record_before=$(stat -c %i -- "$record_place" 2>/dev/null || true)
  stoppable_step recorded "${outside[@]}"
  stopped_copy="what it copied so far into ${target}$prefix is recorded: install again to complete it, and its \
uninstaller then removes all of it"
fi

# An earlier install's link in the shared data folder's place is made a folder again, as the
# install does, the program's own files taken from what root unpacked.
if [[ -n "$staged_record" && -z "${DESTDIR:-}" ]]; then
  stoppable_step "$cmake_command" -DCMAKE_INSTALL_PREFIX="$prefix" -DOMBREL_OLD_SHARED_DATA_LINK=share/Caskel/Ombrel \
    -DOMBREL_OLD_DATA_FOLDER="$program_folder/data" \
    -DOMBREL_DATA_SOURCE="$work/tree/$data_source" \
    -P "$root/cmake/MoveUserSettingsOutOfProgramFolder.cmake"
fi

# Copied in as root's, the record left out: root writes that itself. Every file is written
# whole into a folder of the program folder's only root may enter, and only then moved into its
# place, the links made last (brevane-install): a full disk or a stop leaves no file cut short
# and no empty file where a link goes. The copy writes through no link; the prefix itself may
# be one.
copied() {
  (umask 022 && mkdir -p -- "${target}$prefix")
  "$work/tools/brevane-install" place-staged Ombrel "$work/tree/$prefix_in_tree" "${target}$prefix" "$program_folder" \
    "${leave_out[@]}"
}
if ! stoppable_step copied; then
  echo "$program: the copy into ${target}$prefix failed (above), and stopped. $(what_the_stop_left)." >&2
  exit 1
fi
if [[ -n "$staged_record" ]]; then
  # Over the one written before the copy, whose folders it keeps naming as made.
  finished=()
  if [[ -z "${DESTDIR:-}" ]]; then
    finished=(--installed-over "$recorded_prefix/$program_folder")
  fi
  echo "-- Recording the installation in: ${target}$settings/$record_name"
  if ! stoppable_step recorded "${outside[@]}" "${inside[@]}" "${finished[@]}"; then
    echo "$program: the installation in ${target}$prefix could not be recorded whole (above): its record names" \
      "what lies outside its program folder, and the program folder, which its uninstaller removes whole." >&2
    exit 1
  fi
fi
echo "Installed into ${target}$prefix what $owner built and staged"
