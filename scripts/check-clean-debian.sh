#!/usr/bin/env bash
# Usage: scripts/check-clean-debian.sh [--keep] [FOLDER]
# Proves that the README's commands work on a bare Debian 12, as a packager's clean
# build would: makes a minimal Debian 12 root with debootstrap (its default variant) from
# this machine's own Debian package sources, copies a clean clone of this checkout's
# committed state into root's home there, and runs as root, in that order:
#   ./run.sh ~/Pictures/holiday         without a display: must end at once with status 255
#   the README's way to a virtual display, then ./run.sh under it, ending once the window
#                                       has settled (the program saves a picture of it)
# then, as an ordinary user on a German desktop (LANG=de_DE.UTF-8) with a clone of their
# own, once root has installed the packages: ./run.sh without and with a virtual display,
# scripts/install.sh --prefix ~/.local after that start, a setting of their own kept, the
# installed uninstaller (unattended; the setting must stay); and last ./test.sh, as root and
# as that user.
# It prints each command's time and own status. Each command's output goes to a log in
# FOLDER (default: a new folder under /var/tmp), as does the window's picture; the root is
# removed at the end unless --keep is given. Stopped (TERM, INT), it says so and where the
# logs are. Ends with status 0 only when every command did what the README says. Needs
# root (debootstrap, mounts) and one to two hours; not part of ./test.sh.
set -euo pipefail
trap 'echo "$0: line $LINENO: \"$BASH_COMMAND\" ended with status $?" >&2' ERR

keep=no
if [[ "${1:-}" == "--keep" ]]; then
  keep=yes
  shift
fi
if [[ "${1:-}" == -* ]]; then
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "$0: needs root, to make a Debian root with debootstrap and to enter it" >&2
  exit 1
fi
source_folder=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d /var/tmp/ombrel-clean-debian.XXXXXX)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
root="$work/root"
if [[ -e "$root" ]]; then
  echo "$0: $root is there already: give a new folder" >&2
  exit 1
fi
if [[ -n "$(git -C "$source_folder" status --porcelain --untracked-files=no)" ]]; then
  echo "note: $source_folder has changes that are not committed; the check takes the committed state"
fi

# The first Debian 12 source of this machine's for the suite given (bookworm,
# bookworm-security), from the one-line and the deb822 lists alike; disabled lists (another
# file ending) and entries are left out.
source_for() {
  local suite=$1 file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    awk -v suite="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++;
      if ($(i + 1) == suite) { print $i; exit } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    awk -v suite="$suite" '
      function flush() { if (deb && enabled && uri != "" && (" " suites " ") ~ (" " suite " ")) { print uri; found = 1 }
                         deb = 0; enabled = 1; uri = ""; suites = "" }
      BEGIN { enabled = 1 }
      /^[[:space:]]*$/ { flush(); if (found) exit; next }
      /^#/ { next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
      tolower($1) == "uris:" { uri = $2 }
      tolower($1) == "suites:" { $1 = ""; suites = $0 }
      tolower($1) == "enabled:" { enabled = (tolower($2) != "no") }
      END { if (!found) flush() }' "$file"
  done
}
mirror=$(source_for bookworm | head -n 1)
security=$(source_for bookworm-security | head -n 1)
if [[ -z "$mirror" ]]; then
  echo "$0: this machine's package sources (/etc/apt/sources.list*) name no Debian 12 (bookworm) source" >&2
  exit 1
fi

# Runs a step, printing its name, time and the status of the command it runs (a step
# function sets command_status; a step that expects another status than 0 says so), and
# whether it did what the README says; its output goes to the log named.
failures=0
running_step=""
step_started=0
step() {
  local name=$1 log="$work/$2" status=0
  shift 2
  printf '%s ... ' "$name"
  running_step=$name
  step_started=$SECONDS
  command_status=""
  "$@" >"$log" 2>&1 || status=$?
  running_step=""
  local took=$((SECONDS - step_started)) verdict="as the README says"
  ((status == 0)) || verdict="NOT as the README says"
  printf 'status %s, %s, after %dm%02ds (log: %s)\n' "${command_status:-$status}" "$verdict" $((took / 60)) \
    $((took % 60)) "$log"
  return "$status"
}

# Runs a command line as root's login shell in the Debian root, with no more environment
# than a container's entry gives (no display). The root becomes the root of a mount and
# process namespace of its own (not merely a chroot, in which the tests' sandboxes could
# not be made), with its own /proc and /sys and this machine's devices; the network is the
# machine's, loopback included. In the background and waited for, so that a TERM reaches the
# clean-up at once, which ends the whole namespace (unshare itself ignores TERM, and the
# namespace's first process ignores what it does not handle).
inside_process=""
inside() {
  unshare --mount --pid --fork --kill-child -- bash -euc '
    new_root=$1
    shift
    mount --make-rprivate /
    mount --bind "$new_root" "$new_root"
    mount -t proc proc "$new_root/proc"
    mount -t sysfs sysfs "$new_root/sys"
    mount --rbind /dev "$new_root/dev"
    cd "$new_root"
    mkdir -p .old-root
    pivot_root . .old-root
    cd /
    umount -l /.old-root
    rmdir /.old-root
    exec /usr/bin/env -i HOME=/root TERM=dumb LOGNAME=root USER=root \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -lc "$1"
  ' inside "$root" "$1" &
  inside_process=$!
  local status=0
  wait "$inside_process" || status=$?
  inside_process=""
  return "$status"
}

step_debootstrap() {
  command -v debootstrap >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
  }
  # In the background and waited for, as inside() does, so that a TERM is heard at once.
  debootstrap bookworm "$root" "$mirror" &
  background_process=$!
  wait "$background_process"
  background_process=""
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [[ -z "$security" ]] || echo "deb $security bookworm-security main"
  } >"$root/etc/apt/sources.list"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  echo "$(chroot "$root" dpkg-query -W | wc -l) packages installed"
}

# A clone of the committed state, the README's example folder of photos beside it (which
# makes ~/Pictures and no ~/Desktop, as a newcomer's home may be).
step_copy() {
  git clone --no-hardlinks --quiet "$source_folder" "$root/root/ombrel"
  git -C "$root/root/ombrel" log -1 --format='%H %s'
  mkdir -p "$root/root/Pictures/holiday"
  # Colour photos (the program opens no grey ones).
  cp "$source_folder/data/Textures/Stains/Coffee Rings.jpg" "$root/root/Pictures/holiday/beach.jpg"
  cp "$source_folder/data/Textures/Light Leaks/Amber Corner.jpg" "$root/root/Pictures/holiday/sunset.jpg"
}

# The ordinary user of the later steps, and the way their commands run: a login shell of
# theirs on a German desktop, with no display.
user=reader
as_user() {
  inside "runuser -u $user -- env -i HOME=/home/$user LOGNAME=$user USER=$user TERM=dumb LANG=de_DE.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin /bin/bash -lc $(printf '%q' "$1")"
}
# Runs a command line with run (inside or as_user), notes its status as the step's command
# status, and fails unless that is the status expected.
command_ends_with() {
  local expected=$1 run=$2 line=$3
  command_status=0
  "$run" "$line" || command_status=$?
  echo "\`$line\` ended with status $command_status"
  ((command_status == expected)) || { echo "expected status $expected"; return 1; }
}

# The README's first command, without a display: one line and status 255, before anything
# is installed.
step_run_without_display() {
  command_ends_with 255 "${1:-inside}" 'cd ~/ombrel && ./run.sh ~/Pictures/holiday' || return 1
  [[ "${1:-inside}" == as_user ]] || ! inside 'command -v cmake' ||
    { echo "run.sh installed before it said there is no display"; return 1; }
}

# What the no-display line says to do, the window's settled state ending the program.
step_run_on_virtual_display() {
  local run=${1:-inside} home=${2:-/root} line
  line=$("$run" 'cd ~/ombrel && ./run.sh ~/Pictures/holiday' 2>&1 | sed -n 's/.*`\(.*\)`.*/\1/p' || true)
  echo "run.sh's no-display line says: $line"
  [[ -n "$line" ]] || return 1
  command_ends_with 0 "$run" "cd ~/ombrel && export OMBREL_SCREENSHOT=$home/window.png && $line" || return 1
  cp "$root$home/window.png" "$work/window-$(basename "$home").png"
  echo "the window's picture: $work/window-$(basename "$home").png"
  "$run" 'echo "disk: $(du -sh ~/ombrel/build | cut -f1) build/"'
}

step_test() {
  local run=${1:-inside}
  command_ends_with 0 "$run" 'cd ~/ombrel && ./test.sh' || return 1
  "$run" 'cd ~/ombrel && echo "disk: $(du -sh build | cut -f1) build/, $(du -sh build-fuzz | cut -f1) build-fuzz/, $(du -sh ~/.cache/ccache | cut -f1) compiler cache"' || true
}

# A German desktop's language, as its installer makes it, and an ordinary user with the
# README's folder of photos and a clone of their own.
step_user() {
  inside "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq locales >/dev/null &&
    sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen && useradd -m $user"
  git clone --no-hardlinks --quiet "$source_folder" "$root/home/$user/ombrel"
  inside "cp -r /root/Pictures /home/$user/ && chown -R $user: /home/$user/ombrel /home/$user/Pictures"
  as_user 'locale; id; git -C ~/ombrel log -1 --format=%H 2>/dev/null || true'
}

# The README's install after the program ran once (it made the user's settings folder), a
# setting of the user's own, and the uninstall, which must leave it.
step_install_after_a_start() {
  local setting=.local/share/Caskel/Ombrel/ColorFilm/My_Look.f1s
  [[ -d "$root/home/$user/.local/share/Caskel/Ombrel" ]] ||
    { echo "the program's start made no settings folder in ~/.local/share/Caskel/Ombrel"; return 1; }
  command_ends_with 0 as_user 'cd ~/ombrel && scripts/install.sh --prefix ~/.local' || return 1
  command_ends_with 0 as_user "~/.local/bin/ombrel --version && mkdir -p ~/${setting%/*} &&
    cp \"\$(ls -d ~/ombrel/data/ColorFilm/*.f1s | head -n 1)\" ~/$setting" || return 1
  command_ends_with 0 as_user 'BREVANE_UNINSTALL_UNATTENDED=1 ~/.local/bin/brevane-uninstall Ombrel' || return 1
  [[ -f "$root/home/$user/$setting" ]] || { echo "the uninstall removed the user's setting ~/$setting"; return 1; }
  echo "the user's setting ~/$setting stayed"
}

background_process=""
clean_up() {
  if [[ -n "$inside_process" ]]; then
    kill -KILL "$inside_process" 2>/dev/null || true
    wait "$inside_process" 2>/dev/null || true
  fi
  # debootstrap ends its own work (and the mounts it made in the root) on TERM.
  if [[ -n "$background_process" ]]; then
    kill -TERM "$background_process" 2>/dev/null || true
    wait "$background_process" 2>/dev/null || true
  fi
  # Whatever it left mounted in the root, the deepest first; the removal below never crosses
  # into another file system anyway.
  local mounted
  if [[ -d "$root" ]]; then
    while read -r mounted; do
      umount -l "$mounted" 2>/dev/null || true
    done < <(awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r)
  fi
  if [[ $keep == no && -d "$root" ]]; then
    rm -rf --one-file-system "$root"
  fi
}
trap clean_up EXIT
# Stopped: the unfinished step's line is finished, and the logs so far named.
stopped() {
  # On the check's own output: a step's output goes to its log.
  if [[ -n "$running_step" ]]; then
    printf 'stopped by %s after %ds\n' "$1" $((SECONDS - step_started)) >&3
  fi
  echo "$0: stopped by $1; the logs so far are in $work" >&3
  exit "$2"
}
trap 'stopped TERM 143' TERM
trap 'stopped INT 130' INT

exec 3>&1
echo "Debian 12 from $mirror${security:+ (security: $security)} into $root"
step "debootstrap (default variant)" debootstrap.log step_debootstrap || { echo "logs in $work"; exit 1; }
tail -n 1 "$work/debootstrap.log"
step "clean clone and ~/Pictures/holiday" copy.log step_copy || { echo "logs in $work"; exit 1; }
tail -n 1 "$work/copy.log" | head -c 100 && echo
step "./run.sh ~/Pictures/holiday, no display" run-no-display.log step_run_without_display || failures=$((failures + 1))
sed -n '1p' "$work/run-no-display.log"
step "./run.sh ~/Pictures/holiday, virtual display" run.log step_run_on_virtual_display || failures=$((failures + 1))
grep -e "no-display line says" -e "^disk:" "$work/run.log" || true
test_summary() {
  grep -E '^[0-9]+% tests passed|tests failed out of|Passed only at its second try|Failed both tries|^disk:' "$1" || true
  grep -E '^ *[0-9]+ - .*\((Failed|Timeout|Not Run|Skipped|Disabled)\)' "$1" || true
}
# The ordinary user's commands that need only what ./run.sh installed come before the long
# test runs, so that their answer comes early.
step "an ordinary user ($user) on a German desktop" user.log step_user || { echo "logs in $work"; exit 1; }
step "$user: ./run.sh ~/Pictures/holiday, no display" user-run-no-display.log step_run_without_display as_user ||
  failures=$((failures + 1))
sed -n '1p' "$work/user-run-no-display.log"
step "$user: ./run.sh ~/Pictures/holiday, virtual display" user-run.log step_run_on_virtual_display as_user \
  "/home/$user" || failures=$((failures + 1))
step "$user: install into ~/.local after a start, keep a setting, uninstall" user-install.log \
  step_install_after_a_start || failures=$((failures + 1))
grep -e "stayed" -e "removed the user's" "$work/user-install.log" || true
step "./test.sh" test.log step_test || failures=$((failures + 1))
test_summary "$work/test.log"
step "$user: ./test.sh" user-test.log step_test as_user || failures=$((failures + 1))
test_summary "$work/user-test.log"
echo "$failures of 7 commands failed; logs in $work"
((failures == 0))
