#!/usr/bin/env bash
# Usage: scripts/check-clean-debian.sh [--keep] [FOLDER]
# Proves that the README's commands work on a bare Debian 12, as a packager's clean
# build would: makes a minimal Debian 12 root with debootstrap (its default variant, which
# has no sudo) from this machine's own Debian package sources, copies a clean clone of this
# checkout's committed state into root's home there, and walks the README's path:
#   root: ./run.sh ~/Pictures/holiday without a display: must end at once with status 255,
#     having installed nothing;
#   an ordinary user with a German console (LANG=de_DE.UTF-8, no desktop) and a clone of
#     their own, before root installed anything: ./run.sh without a display, then the way to a
#     virtual display it names, whose installer must say that sudo is missing and name the
#     command for root, with the packages missing and no recommended ones;
#   root: that command, as the message writes it;
#   the user: the way to a virtual display again, the window shown until it has settled (a
#     picture of it is kept); the program's own no-display line, pasted; the install into
#     ~/.local; a look of their own saved; the README's uninstall in a terminal (script(1)) on
#     a display, its question and its last message answered with Return, as a user types it;
#     the look must stay byte for byte;
#   root: ./run.sh on a virtual display, then ./test.sh; the user: ./test.sh.
# It prints each step's time and own status, and every figure the README quotes: the first
# build's time (root's install of the packages and the user's ./run.sh), build/ after ./run.sh
# and after ./test.sh, build-fuzz/ and the compiler cache, the program's size installed
# (stripped) and built (with its debug information). Each step's output goes to a log in
# FOLDER (default: a new folder under /var/tmp), as do the window's pictures and the figures
# (figures.log); the root is removed at the end unless --keep is given, and nothing else of
# the check's stays. Each step runs in PID and mount namespaces of its own, so that a stop
# reaches every process it started and every mount it made. Stopped (TERM, INT), it ends the
# step running with all its processes, waits until they have gone, removes the root and ends
# with 143 (TERM) or 130 (INT), saying so and where the logs are. A root it could not remove
# is named on the standard error, and the status is then not 0. Ends with status 0 only when
# every step did what the README says. Needs root (debootstrap, namespaces) and 73 to 75 minutes
# on 8 cores other builds shared; not part of ./test.sh. (OMBREL_CHECK_STAND_INS may name a bash file,
# sourced once the steps are defined, whose functions replace them: the check's own test
# stops it that way.)
set -euo pipefail
trap 'echo "$0: line $LINENO: \"$BASH_COMMAND\" ended with status $?" >&2' ERR
this_script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
source_folder=$(cd "$(dirname "$0")/.." && pwd)
user=reader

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
# Runs a command line as root's login shell in the Debian root, with no more environment
# than a container's entry gives (no display). The root becomes the root of a mount and
# process namespace of its own (not merely a chroot, in which the tests' sandboxes could
# not be made), with its own /proc and /sys and this machine's devices; the network is the
# machine's, loopback included.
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
  ' inside "$root" "$1"
}

step_debootstrap() {
  command -v debootstrap >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
  }
  debootstrap bookworm "$root" "$mirror"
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

# The way the ordinary user's commands run: a login shell of theirs at a German console,
# with no display.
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

# A figure the README quotes, kept for the summary at the end.
figure() {
  echo "$1: $2" | tee -a "$work/figures.log"
}
gigabytes() {
  du -s -B1 "$1" | awk '{ printf "%.1f GB", $1 / 1e9 }'
}
megabytes() {
  stat -L -c %s "$1" | awk '{ printf "%.1f MB", $1 / 1e6 }'
}
minutes() {
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}

# The README's first command, without a display: one line and status 255, before anything
# is installed.
step_run_without_display() {
  command_ends_with 255 "${1:-inside}" 'cd ~/ombrel && ./run.sh ~/Pictures/holiday' || return 1
  ! inside 'command -v cmake' || { echo "run.sh installed before it said there is no display"; return 1; }
}

# What run.sh's no-display line says to do: the command between its backquotes.
no_display_line() {
  "$1" 'cd ~/ombrel && ./run.sh ~/Pictures/holiday' 2>&1 | sed -n 's/.*`\(.*\)`.*/\1/p' || true
}

# The user follows the no-display line before root installed anything: its installer must
# say that sudo is missing and name the command for root, which must install exactly the
# packages missing, without the recommended ones. Root's command, on the log's last line, is
# the next step's.
step_no_sudo_message() {
  local line message command expected named
  line=$(no_display_line as_user)
  echo "run.sh's no-display line says: $line"
  [[ -n "$line" ]] || return 1
  command_status=0
  message=$(as_user "cd ~/ombrel && $line" 2>&1) || command_status=$?
  echo "$message"
  ((command_status == 1)) || { echo "expected status 1: the packages cannot be installed without sudo"; return 1; }
  [[ "$message" == *"sudo is not installed"* ]] || { echo "the message does not say that sudo is missing"; return 1; }
  command=${message##*"install them as root first: "}
  [[ "$command" != "$message" && "$command" == "apt-get update -qq && apt-get install -y --no-install-recommends "* ]] ||
    { echo "the message names no command for root that leaves out the recommended packages"; return 1; }
  expected=$(inside 'cd ~/ombrel && for package in $(scripts/install-deps.sh --print --virtual-display); do
      [[ "$(dpkg-query -W -f="\${Status}" "$package" 2>/dev/null)" == "install ok installed" ]] || echo "$package"
    done' | LC_ALL=C sort | tr '\n' ' ')
  named=$(tr ' ' '\n' <<<"${command##*--no-install-recommends }" | grep . | LC_ALL=C sort | tr '\n' ' ')
  [[ "$named" == "$expected" ]] || { echo "the command installs '$named', not the missing '$expected'"; return 1; }
  echo "root's command: $command"
}

# Root installs the packages with the command the message wrote, as it wrote it.
step_root_installs() {
  command_ends_with 0 inside "$(sed -n "s/^root's command: //p" "$work/no-sudo.log")"
}

# What the no-display line says to do, the window's settled state ending the program.
step_run_on_virtual_display() {
  local run=${1:-inside} home=${2:-/root} line
  line=$(no_display_line "$run")
  echo "run.sh's no-display line says: $line"
  [[ -n "$line" ]] || return 1
  command_ends_with 0 "$run" "cd ~/ombrel && export OMBREL_SCREENSHOT=$home/window.png && $line" || return 1
  cp "$root$home/window.png" "$work/window-$(basename "$home").png"
  echo "the window's picture: $work/window-$(basename "$home").png"
}

# The program itself, started from the home folder without a display: its line names the
# commands that start it on a virtual display from there, with its argument.
step_program_line() {
  local said command
  command_status=0
  said=$(as_user 'cd ~ && ombrel/build/src/host/ombrel ~/Pictures/holiday' 2>&1) || command_status=$?
  echo "$said"
  ((command_status == 255)) || { echo "expected status 255"; return 1; }
  command=${said##*"from this folder: "}
  [[ "$command" != "$said" ]] || { echo "the line names no command to run from here"; return 1; }
  command_ends_with 0 as_user "cd ~ && export OMBREL_SCREENSHOT=~/program-window.png && $command" || return 1
  cp "$root/home/$user/program-window.png" "$work/program-window.png"
}

# ./test.sh in the checkout in the home given. Root's is the checkout a server's administrator
# or a container has, in root's own home, which only root may enter (Debian makes /root
# rwx------): a test that acts as another user must reach the build another way, and every
# tool a test runs must be one install-deps.sh installs. Root's run skips no test (the user's
# skips those that need root): the step fails on any skipped, and names it.
step_test() {
  local run=${1:-inside} home=${2:-/root} skipped=""
  if [[ $home == /root && $(stat -c %a "$root/root") != 700 ]]; then
    echo "/root is $(stat -c %a "$root/root"), not rwx------ as Debian makes it"
    return 1
  fi
  command_ends_with 0 "$run" 'cd ~/ombrel && ./test.sh' || return 1
  if [[ $home == /root ]]; then
    skipped=$(grep -E '^[[:space:]]*[0-9]+ - .*\((Not Run|Skipped)\)' "$log" || true)
  fi
  if [[ -n "$skipped" ]]; then
    printf 'skipped, so not run:\n%s\n' "$skipped"
    return 1
  fi
  figure "$3: build/ after ./test.sh" "$(gigabytes "$root$home/ombrel/build")"
  figure "$3: build-fuzz/" "$(gigabytes "$root$home/ombrel/build-fuzz")"
  figure "$3: compiler cache" "$(gigabytes "$root$home/.cache/ccache")"
}

# A German console's language, as Debian's installer makes it, and an ordinary user with the
# README's folder of photos and a clone of their own.
step_user() {
  inside "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq locales >/dev/null &&
    sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen && useradd -m $user"
  git clone --no-hardlinks --quiet "$source_folder" "$root/home/$user/ombrel"
  inside "cp -r /root/Pictures /home/$user/ && chown -R $user: /home/$user/ombrel /home/$user/Pictures"
  as_user 'locale; id; git -C ~/ombrel log -1 --format=%H 2>/dev/null || true'
}

# The README's install after the program ran once (it made the user's settings folder).
step_install_after_a_start() {
  [[ -d "$root/home/$user/.local/share/Caskel/Ombrel" ]] ||
    { echo "the program's start made no settings folder in ~/.local/share/Caskel/Ombrel"; return 1; }
  command_ends_with 0 as_user 'cd ~/ombrel && scripts/install.sh --prefix ~/.local && ~/.local/bin/ombrel --version' ||
    return 1
  figure "the program installed, stripped" "$(megabytes "$root/home/$user/.local/lib/Caskel/Ombrel/ombrel")"
  figure "the program built, with its debug information" "$(megabytes "$root/home/$user/ombrel/build/src/host/ombrel")"
}

# The README's uninstall, attended: in a terminal of its own (script(1)), on a display, each
# box the uninstaller shows (its question, whose default is Yes, and its last message)
# answered with Return as the user types it. Before it, the user saves a look of their own
# where the program keeps them, bytes no factory look has; after it, the look must be there
# byte for byte, and the installation gone. xdotool types for the user.
step_attended_uninstall() {
  local look=.local/share/Caskel/Ombrel/ColorFilm/My_Look.f1s
  inside "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xdotool >/dev/null" || return 1
  as_user "mkdir -p ~/${look%/*} && iconv -f UTF-16 -t UTF-8 ~/ombrel/data/ColorFilm/Film_Faded.f1s |
    sed 's/name=\"[^\"]*\"/name=\"Mein Blick\"/; s/desc=\"[^\"]*\"/desc=\"Fast wie Faded, aber meins\"/' |
    iconv -f UTF-8 -t UTF-16 >~/$look && cp ~/$look ~/kept-look.f1s" || return 1
  [[ -s "$root/home/$user/$look" ]] || { echo "the user's look is empty"; return 1; }
  local factory
  for factory in "$root/home/$user/ombrel/data/ColorFilm/"*.f1s; do
    ! cmp -s "$factory" "$root/home/$user/$look" || { echo "the user's look has the bytes of $factory"; return 1; }
  done
  # Every box is answered while the uninstaller runs, so that an unexpected one is seen, not
  # waited on for ever; the user types Return twice.
  cat >"$root/home/$user/answer-uninstall.sh" <<'ANSWER'
set -euo pipefail
script -qefc '~/.local/bin/brevane-uninstall Ombrel' ~/uninstall.typescript </dev/null &
uninstall=$!
boxes=0
while kill -0 "$uninstall" 2>/dev/null; do
  box=$(xdotool search --onlyvisible --name '^Uninstall' 2>/dev/null | head -n 1 || true)
  if [[ -z "$box" ]]; then
    sleep 0.2
    continue
  fi
  boxes=$((boxes + 1))
  echo "box $boxes: \"$(xdotool getwindowname "$box")\"; the user types Return"
  xdotool windowfocus --sync "$box" key Return
  while xdotool search --onlyvisible --name '^Uninstall' 2>/dev/null | grep -qx "$box"; do sleep 0.2; done
done
status=0
wait "$uninstall" || status=$?
echo "the uninstaller showed $boxes boxes and ended with status $status"
((status == 0 && boxes == 2))
ANSWER
  inside "chown $user: /home/$user/answer-uninstall.sh"
  command_ends_with 0 as_user 'cd ~ && ombrel/scripts/with-xvfb.sh bash answer-uninstall.sh' || return 1
  echo "what the terminal showed:"
  cat "$root/home/$user/uninstall.typescript"
  [[ ! -e "$root/home/$user/.local/lib/Caskel/Ombrel" ]] || { echo "the program folder is still there"; return 1; }
  cmp "$root/home/$user/kept-look.f1s" "$root/home/$user/$look" || { echo "the user's look changed or went"; return 1; }
  echo "the user's look ~/$look stayed byte for byte"
}

# Runs a step, printing its name, time and the status of the command it runs (a step
# function sets command_status; a step that expects another status than 0 says so), and
# whether it did what the README says; its output goes to the log named. The step is this
# script again, running the step's function as the first process of PID and mount namespaces
# of its own, in the background and waited for, so that a TERM or INT is heard at once and
# stop_step() reaches every process the step started.
step() {
  local name=$1 log="$work/$2" status=0 command_status=""
  shift 2
  printf '%s ... ' "$name"
  running_step=$name
  step_started=$SECONDS
  OMBREL_CHECK_STEP=$work OMBREL_CHECK_LOG=$log OMBREL_CHECK_MIRROR=$mirror OMBREL_CHECK_SECURITY=$security \
    unshare --pid --mount --fork --kill-child -- bash "$this_script" "$@" >"$log" 2>&1 </dev/null &
  step_process=$!
  wait "$step_process" || status=$?
  step_process=""
  running_step=""
  [[ ! -f "$work/command-status" ]] || command_status=$(<"$work/command-status")
  rm -f "$work/command-status"
  local took=$((SECONDS - step_started)) verdict="as the README says"
  step_took=$took
  ((status == 0)) || verdict="NOT as the README says"
  printf 'status %s, %s, after %dm%02ds (log: %s)\n' "${command_status:-$status}" "$verdict" $((took / 60)) \
    $((took % 60)) "$log"
  return "$status"
}

# Whether the process is there and has not ended (a child not yet waited for stays a zombie).
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}

# Ends the step running. Its namespace's first process is killed, and with it, by the kernel,
# every other process of the namespace, those of the namespaces inside it included; unshare,
# which waits for that first process, ends only once they have all gone, and the step's
# mounts go with its mount namespace. (unshare ignores TERM and INT, and the first process
# anything but KILL.)
step_process=""
stop_step() {
  [[ -n "$step_process" ]] || return 0
  local first=""
  # Just after the step's start, unshare may not have made its first process yet.
  while [[ -z "$first" ]] && running "$step_process"; do
    read -r first _ 2>/dev/null <"/proc/$step_process/task/$step_process/children" || true
    [[ -n "$first" ]] || sleep 0.05
  done
  [[ -z "$first" ]] || kill -KILL "$first" 2>/dev/null || true
  wait "$step_process" 2>/dev/null || true
  step_process=""
}

# At the end, however it came: the step running is ended, and the root removed unless it is
# kept; only the logs stay. A root that could not be removed is named on the standard error,
# and the status is then not 0. (The removal never crosses into another file system.)
clean_up() {
  local status=$?
  trap '' TERM INT
  stop_step
  rm -f "$work/command-status"
  if [[ $keep == no && -d "$root" ]] && ! rm -rf --one-file-system "$root"; then
    echo "$0: could not remove the Debian root $root (what stood in the way is named above): remove it by hand" >&2
    ((status != 0)) || exit 1
  fi
}
# Stopped: the unfinished step's line is finished, and the logs so far named.
stopped() {
  trap '' TERM INT
  if [[ -n "$running_step" ]]; then
    printf 'stopped by %s after %ds\n' "$1" $((SECONDS - step_started))
  fi
  echo "$0: stopped by $1; the logs so far are in $work"
  exit "$2"
}

# shellcheck source=/dev/null
[[ -z "${OMBREL_CHECK_STAND_INS:-}" ]] || source "$OMBREL_CHECK_STAND_INS"

# A step's own process (see step()): the step's function, its command status left for step().
if [[ -n "${OMBREL_CHECK_STEP:-}" ]]; then
  work=$OMBREL_CHECK_STEP
  log=$OMBREL_CHECK_LOG
  root="$work/root"
  mirror=$OMBREL_CHECK_MIRROR
  security=$OMBREL_CHECK_SECURITY
  unset OMBREL_CHECK_STEP OMBREL_CHECK_LOG OMBREL_CHECK_MIRROR OMBREL_CHECK_SECURITY
  command_status=""
  status=0
  "$@" || status=$?
  echo "${command_status:-$status}" >"$work/command-status"
  exit "$status"
fi

keep=no
if [[ "${1:-}" == "--keep" ]]; then
  keep=yes
  shift
fi
if [[ "${1:-}" == -* ]]; then
  sed -n '2,34p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "$0: needs root, to make a Debian root with debootstrap and to enter it" >&2
  exit 1
fi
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
mirror=$(source_for bookworm | head -n 1)
security=$(source_for bookworm-security | head -n 1)
if [[ -z "$mirror" ]]; then
  echo "$0: this machine's package sources (/etc/apt/sources.list*) name no Debian 12 (bookworm) source" >&2
  exit 1
fi

failures=0
running_step=""
step_started=0
step_took=0
trap clean_up EXIT
trap 'stopped TERM 143' TERM
trap 'stopped INT 130' INT

echo "Debian 12 from $mirror${security:+ (security: $security)} into $root"
step "debootstrap (default variant)" debootstrap.log step_debootstrap || { echo "logs in $work"; exit 1; }
tail -n 1 "$work/debootstrap.log"
step "clean clone and ~/Pictures/holiday" copy.log step_copy || { echo "logs in $work"; exit 1; }
tail -n 1 "$work/copy.log" | head -c 100 && echo
step "root: ./run.sh ~/Pictures/holiday, no display" run-no-display.log step_run_without_display ||
  failures=$((failures + 1))
sed -n '1p' "$work/run-no-display.log"
step "an ordinary user ($user) at a German console" user.log step_user || { echo "logs in $work"; exit 1; }
step "$user: ./run.sh ~/Pictures/holiday, no display" user-run-no-display.log step_run_without_display as_user ||
  failures=$((failures + 1))
sed -n '1p' "$work/user-run-no-display.log"
step "$user: the way to a virtual display, before root installed anything: no sudo" no-sudo.log \
  step_no_sudo_message || failures=$((failures + 1))
grep -e "sudo is not installed" "$work/no-sudo.log" || true
step "root: the command the message names" root-installs.log step_root_installs || failures=$((failures + 1))
installed_took=$step_took
step "$user: ./run.sh ~/Pictures/holiday, virtual display" user-run.log step_run_on_virtual_display as_user \
  "/home/$user" || failures=$((failures + 1))
figure "first build: root's install of the packages and $user's ./run.sh" "$(minutes $((installed_took + step_took)))"
figure "build/ after ./run.sh" "$(gigabytes "$root/home/$user/ombrel/build")"
step "$user: the program's own no-display line, pasted" program-line.log step_program_line ||
  failures=$((failures + 1))
step "$user: install into ~/.local after a start" user-install.log step_install_after_a_start ||
  failures=$((failures + 1))
step "$user: a look of their own, then the uninstall answered from the keyboard" user-uninstall.log \
  step_attended_uninstall || failures=$((failures + 1))
grep -e "stayed byte for byte" -e "changed or went" "$work/user-uninstall.log" || true
step "root: ./run.sh ~/Pictures/holiday, virtual display" run.log step_run_on_virtual_display ||
  failures=$((failures + 1))
test_summary() {
  grep -E '^[0-9]+% tests passed|tests failed out of|Passed only at its second try|Failed both tries' "$1" || true
  grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|Not Run|Skipped|Disabled)\)' "$1" || true
}
step "root: ./test.sh" test.log step_test inside /root root || failures=$((failures + 1))
test_summary "$work/test.log"
step "$user: ./test.sh" user-test.log step_test as_user "/home/$user" "$user" || failures=$((failures + 1))
test_summary "$work/user-test.log"
echo "The figures the README quotes:"
[[ ! -f "$work/figures.log" ]] || sed 's/^/  /' "$work/figures.log"
echo "whole check: $(minutes "$SECONDS")"
echo "$failures of 11 checked steps failed; logs in $work"
((failures == 0))
