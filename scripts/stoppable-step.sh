# Sourced by install.sh and install-owners-stage.sh: runs their steps so that a signal to the
# script (Ctrl-C, or a TERM to it alone) stops the whole install. Without it the shell ends at
# once on a TERM and leaves the step running (root's copy carried on and recorded after the
# install had ended with 143), or, with a trap, waits for the step to end first.
#
# stoppable_step COMMAND... runs a step in the background and waits for it; on INT, TERM or HUP
# the step and every process it started are ended, stopped first so that none starts another:
# each gets the signal the script got, or a TERM where it ignores that one (a step run in the
# background ignores INT), so that a step that is itself such a script, started to take INT
# (env --default-signal=INT), says what really stopped it, however deep it runs (root's staged
# install runs below cmake --install). Then stopped_step_said SIGNAL, which
# the script defines, says what that leaves, and the script ends with 128 plus the signal's
# number, its EXIT trap run.
step_running=""
# The processes a stop ended, awaited before the script ends, each with the signal it was sent.
ended_tree=()
declare -A ended_with=()
# And each one's start, in clock ticks since boot: a process the stop ended may be reaped while
# the stop still waits for others, and its number taken by a new process, maybe another user's,
# which the stop must neither wait for nor kill.
declare -A ended_start=()
# How many seconds a stop may take. A step that is itself such a script has half its script's
# time: it has ended its own steps, removed its work folders and said what it left before its
# script kills what is still there. Only this file sets it, for the steps it starts.
# Read as decimal: 08 is no octal number, and would end the script at its first step. A second
# is the least: half of 2 or 3 is 1, and a step that took 20 instead would outlive its script.
stop_within=20
if [[ ${STOPPABLE_STEP_WITHIN:-} =~ ^[0-9]{1,2}$ ]] && ((10#$STOPPABLE_STEP_WITHIN >= 1 && 10#$STOPPABLE_STEP_WITHIN <= 20)); then
  stop_within=$((10#$STOPPABLE_STEP_WITHIN))
fi

# The stop reads what it needs of each process with builtins alone: a second Ctrl-C, or the
# HUP a closed terminal sends again, reaches every program the script runs then, which would
# die of it (the script catches these signals while it stops, and its programs do not inherit
# that), leaving a step's children unseen and running, or ending the script at once (set -e).
# REPLY: the numbers of the processes PID started that have not been awaited, or nothing.
children_of() {
  local task line
  REPLY=""
  for task in /proc/"$1"/task/*/children; do
    line=""
    { read -r -d '' line <"$task"; } 2>/dev/null || true
    REPLY+=" $line"
  done
}
# REPLY: whether PID catches (FIELD SigCgt) or ignores (SigIgn) the signal NUMBER: yes, no, or
# nothing where PID is gone. The status is read whole, one byte a read, as one snapshot: read
# line by line, it is made anew between the lines and one may be missed.
signal_is() {
  local pid=$1 field=$2 number=$3 status=""
  REPLY=""
  { read -r -d '' status <"/proc/$pid/status"; } 2>/dev/null || true
  [[ "$status" =~ $'\n'$field:[[:space:]]*([0-9a-f]+) ]] || return 0
  REPLY=no
  if (((16#${BASH_REMATCH[1]} >> (number - 1) & 1) == 1)); then
    REPLY=yes
  fi
}

# REPLY: when PID started (the 22nd field of its stat), and pid_state its state, both empty where
# PID is gone.
started_at() {
  local stat="" fields
  REPLY="" pid_state=""
  { read -r stat </proc/"$1"/stat; } 2>/dev/null || return 0
  read -r -a fields <<<"${stat##*) }"
  pid_state=${fields[0]} REPLY=${fields[19]}
}

# Ends the process and every process it started, children before parents, each with the signal
# NUMBER, or a TERM where it ignores that one.
end_process_tree() {
  local pid=$1 number=$2 child ending=15
  # Once only: the step is both the one running and a job, and a second walk would signal what
  # a step that is itself such a script runs to stop, its removal of its work folders among it.
  [[ -z "${ended_start[$pid]:-}" ]] || return 0
  kill -STOP "$pid" 2>/dev/null || return 0
  ended_tree+=("$pid")
  # Held stopped, its parent too: it cannot be reaped while its start is read.
  started_at "$pid"
  ended_start[$pid]=$REPLY
  children_of "$pid"
  for child in $REPLY; do
    end_process_tree "$child" "$number"
  done
  signal_is "$pid" SigIgn "$number"
  if [[ $REPLY == no ]]; then
    ending=$number
  fi
  ended_with[$pid]=$ending
  kill -"$ending" "$pid" 2>/dev/null || true
  kill -CONT "$pid" 2>/dev/null || true
}

# Waits until every process the stop ended is gone: some end in their own time after a TERM
# (runuser waits two seconds for its command before it ends), and would outlive the script,
# still naming the install's places. Halfway through the time a stop may take, those still
# there that neither catch the signal they were sent nor have a process of their own left are
# killed, all at once (one that ignores TERM); at its end every one still there. A process that
# catches the signal is left to handle it until then: a step that is itself such a script
# (root's staged install, whether cmake --install runs it or not) waits for its own steps, and
# once they are gone removes its work folders and says what it left, which it could not do if
# it were killed between two of its commands. The script never waits for a step itself, which
# could run on for as long as it likes.
await_ended_tree() {
  local pid waiting killed=no started=$SECONDS
  while ((SECONDS - started <= stop_within)); do
    waiting=()
    for pid in "${ended_tree[@]}"; do
      started_at "$pid"
      [[ -z "$REPLY" || "$REPLY" != "${ended_start[$pid]}" || "$pid_state" == Z ]] || waiting+=("$pid")
    done
    ((${#waiting[@]} > 0)) || return 0
    if [[ $killed == no ]] && ((2 * (SECONDS - started) >= stop_within)); then
      for pid in "${waiting[@]}"; do
        signal_is "$pid" SigCgt "${ended_with[$pid]}"
        [[ $REPLY != yes ]] || continue
        children_of "$pid"
        if [[ -z "${REPLY// /}" ]]; then
          kill -KILL "$pid" 2>/dev/null || true
        fi
      done
      killed=parents
    elif [[ $killed != yes ]] && ((SECONDS - started >= stop_within)); then
      kill -KILL "${waiting[@]}" 2>/dev/null || true
      killed=yes
    fi
    # A second Ctrl-C kills the sleep: the wait goes on.
    sleep 0.05 || true
  done
}

# A signal may come between the start of a step and the script's noting its number: every
# process the script started and has not waited for is a step to end then.
step_stopped() {
  local signal=$1 number=$2 pid
  # Caught, not ignored: the script that started this one sees that it is handling a stop.
  trap : INT TERM HUP
  for pid in $step_running $(jobs -p); do
    end_process_tree "$pid" "$number"
  done
  await_ended_tree
  wait 2>/dev/null || true
  # Said deaf to a second Ctrl-C, which would kill the programs that find the words, and the
  # script still catches it: the words' programs are its own processes while they run.
  (
    trap '' INT TERM HUP
    stopped_step_said "$signal"
  )
  exit_deaf_to_stops
  exit $((128 + number))
}

# Runs the script's EXIT trap deaf to a second Ctrl-C as well, which would kill the programs
# that remove its work folders: in a process of its own, which takes the trap over and ends.
# The trap is handed over through a pipe the script holds itself, as a command substitution
# would be a process that a second Ctrl-C kills, and the trap lost with it.
exit_deaf_to_stops() {
  local pipe exit_trap=""
  exec {pipe}<> <(:)
  # The pipe's own process, awaited: it would outlive the script for a moment, naming it.
  wait "$!" 2>/dev/null || true
  { trap -p EXIT && printf '\0'; } >&"$pipe"
  read -r -d '' exit_trap <&"$pipe" || true
  exec {pipe}>&-
  [[ -n "$exit_trap" ]] || return 0
  trap - EXIT
  # The script ends with the signal's status whatever its trap's last command says.
  (
    trap '' INT TERM HUP
    eval "$exit_trap"
  ) || true
}
trap 'step_stopped INT 2' INT
trap 'step_stopped TERM 15' TERM
trap 'step_stopped HUP 1' HUP

stoppable_step() {
  # Standard input stays the script's (a background step's would be /dev/null): sudo may ask.
  STOPPABLE_STEP_WITHIN=$((stop_within > 1 ? stop_within / 2 : 1)) "$@" <&0 &
  step_running=$!
  local status=0
  wait "$step_running" || status=$?
  step_running=""
  return "$status"
}
