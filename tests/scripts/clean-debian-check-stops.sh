#!/usr/bin/env bash
# Usage: clean-debian-check-stops.sh SOURCE-FOLDER
# scripts/check-clean-debian.sh stopped by TERM or INT in the middle of a step ends with 143
# or 130, leaves no process of the step running and nothing but its logs on disk; where its
# root cannot be removed, it says so on its standard error. Stand-ins play its steps: each
# leaves a file in the root, and the step stopped starts a writer in a session of its own
# (out of reach of a signal to the check's process group), which goes on writing into the
# root until it is killed, as dpkg unpacking did. Needs root, as the check does.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: the check needs root (PID and mount namespaces, as on the Debian root it makes)"
  exit 77
fi

# The processes still running whose command line names this test's work folders: none of
# them is this test's own, so each is one the check left. (The brackets keep grep's own
# command line from matching.)
left_over() {
  grep -lsE "$scratch/work-[A-Za-z0-9-]+/roo[t]" /proc/[0-9]*/cmdline | cut -d/ -f3 | paste -sd, || true
}
# What a failed case left is ended and removed with the scratch folder.
clean_up() {
  local pid
  for pid in $(left_over | tr , ' '); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  chattr -R -i "$scratch" 2>/dev/null || true
  rm -rf "$scratch"
}
trap clean_up EXIT

cat >"$scratch/stand-ins.sh" <<'STAND_INS'
source_for() { echo "http://stand-in.invalid/debian"; }
stand_in() {
  mkdir -p "$root/stand-in"
  echo "$1" >"$root/stand-in/$1"
  [[ "$1" == "$stop_in" ]] || return 0
  if [[ "$immutable" == yes ]]; then
    : >"$root/stand-in/immutable"
    chattr +i "$root/stand-in/immutable"
  fi
  setsid bash -c 'for ((i = 0; ; i++)); do head -c 65536 /dev/zero >"$1/written-$i"; : >>"$2"; sleep 0.02; done' \
    writer "$root/stand-in" "$marker" &
  wait
}
step_debootstrap() { stand_in debootstrap; }
step_copy() { stand_in copy; }
step_run_without_display() { stand_in "run-without-display${1:+-$1}"; }
step_user() { stand_in user; }
step_no_sudo_message() { stand_in no-sudo; echo "root's command: apt-get install stand-in"; }
step_root_installs() { stand_in root-installs; }
STAND_INS

# Whether chattr +i holds here: the case of a root that cannot be removed needs it.
: >"$scratch/probe"
immutable_holds=no
if chattr +i "$scratch/probe" 2>/dev/null; then
  immutable_holds=yes
  chattr -i "$scratch/probe"
fi

# signal, the step stopped, whether the root holds a file that cannot be removed, status
cases=(
  "TERM debootstrap no 143"
  "INT root-installs no 130"
  "TERM root-installs yes 143"
)
for case in "${cases[@]}"; do
  read -r signal stop_in immutable expected <<<"$case"
  if [[ $immutable == yes && $immutable_holds == no ]]; then
    echo "skipped case '$case': this file system keeps no immutable files (chattr +i)"
    continue
  fi
  work="$scratch/work-$signal-$stop_in-$immutable"
  marker="$scratch/marker-$signal-$stop_in-$immutable"
  # Job control, so that the check, started in the background, hears INT as from a terminal.
  set -m
  OMBREL_CHECK_STAND_INS="$scratch/stand-ins.sh" stop_in=$stop_in immutable=$immutable marker=$marker \
    bash "$source/scripts/check-clean-debian.sh" "$work" >"$scratch/out" 2>"$scratch/err" &
  check=$!
  set +m
  # Written by the writer once its first file is there; the check has no other way of ending.
  until [[ -e "$marker" ]]; do
    kill -0 "$check" 2>/dev/null || fail "case '$case': the check ended before the step began: $(cat "$scratch/out" "$scratch/err")"
    sleep 0.05
  done
  kill -"$signal" "$check"
  status=0
  wait "$check" || status=$?
  said="$(cat "$scratch/out")"$'\n'"stderr: $(cat "$scratch/err")"

  ((status == expected)) || fail "case '$case': the check ended with $status, not $expected: $said"
  left=$(left_over)
  [[ -z "$left" ]] || fail "case '$case': the check left processes running: $(ps -o pid=,args= -p "$left" || true)"
  grep -q "stopped by $signal" "$scratch/out" || fail "case '$case': the check did not say it was stopped: $said"
  mounted=$(grep -F " $scratch/" /proc/self/mounts || true)
  [[ -z "$mounted" ]] || fail "case '$case': the check left mounts: $mounted"
  if [[ $immutable == yes ]]; then
    grep -qF "$work/root" "$scratch/err" ||
      fail "case '$case': the root could not be removed, and the check's standard error does not say so: $said"
    chattr -i "$work/root/stand-in/immutable"
    rm -rf "$work/root"
  fi
  kept=$(cd "$work" && find . -mindepth 1 ! -name '*.log' | sort | tr '\n' ' ')
  [[ -z "$kept" ]] || fail "case '$case': the check left more than its logs in $work: $kept"
  echo "case '$case': status $status, nothing left"
done
