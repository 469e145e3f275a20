#!/usr/bin/env bash
# Usage: stoppable-step-stops.sh SOURCE-FOLDER
# A script that runs its steps through scripts/stoppable-step.sh ends soon after a signal,
# whatever the step does with it, with 128 plus the signal's number and the line that says what
# stopped it, and leaves no process of the step running: a step that ignores TERM (and every
# process it starts, which inherit that) is killed; a signal that comes between the start of a
# step and the script's noting of its number ends that step too; a second Ctrl-C while it stops
# cuts neither the stop, nor its words, nor its EXIT trap short. Each script runs in a session
# of its own, so that what it leaves is every process still in that session.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"

# A script that runs one step through stoppable-step.sh: the step ($2, a shell command) once
# the script has done what $1 says.
cat >"$scratch/steps.sh" <<'STEPS'
#!/usr/bin/env bash
set -euo pipefail
source "$STOPPABLE_STEP"
stopped_step_said() { echo "stopped by SIG$1" >&2; }
eval "$1"
stoppable_step bash -c "$2"
echo "the step finished"
STEPS
chmod +x "$scratch/steps.sh"

# The processes of the session whose leader is sid, but the leader, that have not ended (one
# killed may be there a moment longer, ended, until it is reaped): none is this test's own.
session_pids() {
  local sid=$1 stat pid rest state session
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}
    pid=${pid%/stat}
    { read -r rest <"$stat"; } 2>/dev/null || continue
    rest=${rest##*) }
    read -r state _ppid _pgrp session _ <<<"$rest"
    [[ "$session" != "$sid" || "$pid" == "$sid" || "$state" == Z || "$state" == X ]] || echo "$pid"
  done
}
# The same, each with its command line.
session_processes() {
  local pid
  for pid in $(session_pids "$1"); do
    printf '%s ' "$pid ($( (tr '\0' ' ' <"/proc/$pid/cmdline") 2>/dev/null || true))"
  done
}

# Runs a case: the script in a session of its own, a signal to it once the file ready is there
# (at once where the case signals itself); then what it says, its status and what it left.
# A script that is not over after a minute is killed, and so is what it left.
run_case() {
  local name=$1 prepare=$2 step=$3 signal=$4 expected_status=$5 sid stat status began left
  rm -rf "$scratch/ready" "$scratch/stopping" "$scratch/pressed-again"
  STOPPABLE_STEP="$source/scripts/stoppable-step.sh" setsid env --default-signal=INT \
    "$scratch/steps.sh" "$prepare" "$step" 2>"$scratch/said" &
  sid=$!
  if [[ -n "$signal" ]]; then
    until [[ -e "$scratch/ready" ]]; do
      kill -0 "$sid" 2>/dev/null || fail "$name: the script ended before its step was ready: $(cat "$scratch/said")"
      sleep 0.05
    done
    kill -"$signal" "$sid"
  fi
  began=$SECONDS
  while { read -r stat <"/proc/$sid/stat"; } 2>/dev/null && stat=${stat##*) } && [[ "${stat%% *}" != Z ]]; do
    if ((SECONDS - began > 60)); then
      left=$(session_processes "$sid")
      # shellcheck disable=SC2046 # one number a word
      kill -KILL "$sid" $(session_pids "$sid") 2>/dev/null || true
      fail "$name: the script did not end a minute after the signal (still running: ${left:-none but it})"
    fi
    sleep 0.05
  done
  status=0
  wait "$sid" || status=$?
  left=$(session_processes "$sid")
  if [[ -n "$left" ]]; then
    # shellcheck disable=SC2046 # one number a word
    kill -KILL $(session_pids "$sid") 2>/dev/null || true
    fail "$name: the script left its step running: $left"
  fi
  [[ $status -eq $expected_status ]] ||
    fail "$name: the script ended with $status, not $expected_status: $(cat "$scratch/said")"
  grep -q "stopped by SIG" "$scratch/said" ||
    fail "$name: the script did not say what stopped it: $(cat "$scratch/said")"
}

# A second Ctrl-C: once the file stopping is there, the first of the programs below that the
# script runs sends INT to the whole process group, as a terminal does, before it does its
# work; the stop must neither die of it, nor leave the step, nor lose its words.
mkdir "$scratch/again"
cat >"$scratch/again/pressing-again" <<AGAIN
#!/usr/bin/env bash
if [[ -e '$scratch/stopping' ]] && mkdir '$scratch/pressed-again' 2>/dev/null; then
  kill -INT 0
fi
exec "/bin/\$(basename "\$0")" "\$@"
AGAIN
chmod +x "$scratch/again/pressing-again"
for program in cat rm sed sleep; do
  ln -s pressing-again "$scratch/again/$program"
done
echo "its words" >"$scratch/words"

# The step, and every process it starts, ignore TERM, INT and HUP.
ignoring="trap '' TERM INT HUP; sleep 1000 & : >'$scratch/ready'; wait"
run_case "a step that ignores TERM" ":" "$ignoring" TERM 143
run_case "a step that ignores INT" ":" "$ignoring" INT 130
# Name; when the second Ctrl-C comes (the script's prepared part); what the script must say.
second_ctrl_c_cases=(
  "while the stop ends its step"
  "trap ': >\"$scratch/stopping\"; step_stopped INT 2' INT"
  "stopped by SIGINT"
  "while the stopped script says what its stop left"
  "stopped_step_said() { : >'$scratch/stopping'; echo \"stopped by SIG\$1: \$(cat '$scratch/words')\" >&2; }"
  "stopped by SIGINT: its words"
  "while the stopped script removes its work folder"
  "mkdir '$scratch/work'; trap \"rm -rf -- '$scratch/work'\" EXIT
   stopped_step_said() { echo \"stopped by SIG\$1\" >&2; : >'$scratch/stopping'; }"
  "stopped by SIGINT"
)
for ((i = 0; i < ${#second_ctrl_c_cases[@]}; i += 3)); do
  name="a second Ctrl-C ${second_ctrl_c_cases[i]}"
  run_case "$name" "PATH='$scratch/again':\$PATH; ${second_ctrl_c_cases[i + 1]}" "$ignoring" INT 130
  [[ -e "$scratch/pressed-again" ]] || fail "$name: it never came"
  grep -qF "${second_ctrl_c_cases[i + 2]}" "$scratch/said" ||
    fail "$name: the script does not say '${second_ctrl_c_cases[i + 2]}': $(cat "$scratch/said")"
  [[ ! -e "$scratch/work" ]] || fail "$name: the script left its work folder: $(cat "$scratch/said")"
done
# The script signals itself just before it notes the number of the step it started.
race="set -o functrace; trap '[[ \"\$BASH_COMMAND\" != \"step_running=\\\$!\" ]] || kill -TERM \$\$' DEBUG"
run_case "a signal between the start of a step and the noting of its number" "$race" "exec sleep 1000" "" 143
# The time a stop may take, as a script's environment may give it, in any form, and the time
# that leaves a step that is itself such a script: half the script's, never more (a step of a
# script with 2 or 3 seconds took 20, outliving it), and the script goes on after the step (08
# and 09 are no octal numbers: the script ended at its step).
while IFS=: read -r within nested; do
  status=0
  STOPPABLE_STEP="$source/scripts/stoppable-step.sh" STOPPABLE_STEP_WITHIN=$within "$scratch/steps.sh" ":" \
    "source \"\$STOPPABLE_STEP\"; echo \"the step may stop within \$stop_within\"" >"$scratch/out" 2>"$scratch/said" ||
    status=$?
  [[ $status -eq 0 && "$(cat "$scratch/out")" == "the step may stop within $nested"$'\n'"the step finished" ]] ||
    fail "with STOPPABLE_STEP_WITHIN='$within' the script ended with $status, its step expecting $nested: \
$(cat "$scratch/out" "$scratch/said")"
done <<'TIMES'
08:4
09:4
5:2
20:10
1:1
2:1
3:1
21:10
:10
x:10
100:10
TIMES
# The step is itself such a script, whose stop takes eleven seconds to say what it left, in
# builtins alone, with no process of its own: it was killed in its stop, ten seconds in.
mkfifo "$scratch/never"
cat >"$scratch/slowly-said" <<SAID
stopped_step_said() {
  read -rt 11 <>"$scratch/never" || true
  echo "the inner script, stopped by SIG\$1" >&2
}
SAID
run_case "a step that is itself such a script, slow to say what its stop left" ":" \
  "exec '$scratch/steps.sh' \"source '$scratch/slowly-said'\" \"sleep 1000 & : >'$scratch/ready'; wait\"" TERM 143
grep -qF "the inner script, stopped by SIGTERM" "$scratch/said" ||
  fail "a step that is itself such a script was ended before it said what its stop left: $(cat "$scratch/said")"
# A process the stop ended is reaped while the stop still waits for its step, which catches
# TERM, awaits it (its first wait ends with the trap) and stays; another user's process then
# takes its number (set through ns_last_pid, which
# only root may): the stop killed it, taking it for the ended one.
if [[ $(id -u) != 0 ]]; then
  echo "skipped: a number taken again by another user's process (only root may set the next number)"
else
  cat >"$scratch/reused.sh" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
source "$source/scripts/stoppable-step.sh"
stopped_step_said() { echo "stopped by SIG\$1" >&2; }
stoppable_step bash -c 'trap "" INT HUP; trap ": " TERM; sleep 1000 & echo \$! >"$scratch/child"; : >"$scratch/ready"
  wait || wait; while :; do read -rt 1 <>"$scratch/never" || true; done'
SCRIPT
  chmod +x "$scratch/reused.sh"
  rm -f "$scratch/ready"
  STOPPABLE_STEP_WITHIN=8 setsid "$scratch/reused.sh" 2>"$scratch/said" &
  script=$!
  until [[ -e "$scratch/ready" ]]; do sleep 0.05; done
  child=$(cat "$scratch/child")
  kill -TERM "$script"
  while [[ -e /proc/$child ]]; do sleep 0.01; done
  # Others may take the number first: a few tries, each told where it went.
  victim="" tries=""
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    echo $((child - 1)) >/proc/sys/kernel/ns_last_pid
    setsid setpriv --reuid=nobody --regid=nogroup --clear-groups sleep 60 &
    placed=$!
    if [[ $placed == "$child" ]]; then
      victim=$child
      break
    fi
    tries+=" $placed"
    kill -KILL "$placed" 2>/dev/null || true
    { wait "$placed"; } 2>/dev/null || true
  done
  status=0
  wait "$script" || status=$?
  if [[ -z "$victim" ]]; then
    echo "skipped: a number taken again by another user's process (other processes took $child first:$tries)"
  else
    # The test's own child: killed, it stays a zombie until awaited.
    alive=no
    { read -r stat </proc/"$victim"/stat; } 2>/dev/null && stat=${stat##*) } && [[ "${stat%% *}" != Z ]] && alive=yes
    kill -KILL "$victim" 2>/dev/null || true
    { wait "$victim"; } 2>/dev/null || true
    [[ $alive == yes ]] || fail "a stop killed another user's process that took the number of a process it had ended"
    [[ $status -eq 143 ]] || fail "a stop whose ended process's number was taken again ended with $status: $(cat "$scratch/said")"
  fi
fi
echo "every stopped script ended, said so and left no step running"
