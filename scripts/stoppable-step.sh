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
# How many seconds a stop may take. A step that is itself such a script has half its script's
# time: it has ended its own steps, removed its work folders and said what it left before its
# script kills what is still there. Only this file sets it, for the steps it starts.
stop_within=${STOPPABLE_STEP_WITHIN:-20}
if ! [[ $stop_within =~ ^[0-9]{1,2}$ ]] || ((stop_within < 2 || stop_within > 20)); then
  stop_within=20
fi

# Ends the process and every process it started, children before parents, each with the signal
# NUMBER, or a TERM where it ignores that one.
end_process_tree() {
  local pid=$1 number=$2 child children ignored ending=15
  kill -STOP "$pid" 2>/dev/null || return 0
  ended_tree+=("$pid")
  children=$(cat /proc/"$pid"/task/*/children 2>/dev/null || true)
  for child in $children; do
    end_process_tree "$child" "$number"
  done
  ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/"$pid"/status 2>/dev/null || true)
  if [[ -n "$ignored" ]] && (((16#$ignored >> (number - 1) & 1) == 0)); then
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
  local pid stat state caught waiting killed=no started=$SECONDS
  while ((SECONDS - started <= stop_within)); do
    waiting=()
    for pid in "${ended_tree[@]}"; do
      { read -r stat </proc/"$pid"/stat; } 2>/dev/null || continue
      state=${stat##*) }
      [[ "${state%% *}" == Z ]] || waiting+=("$pid")
    done
    ((${#waiting[@]} > 0)) || return 0
    if [[ $killed == no ]] && ((2 * (SECONDS - started) >= stop_within)); then
      for pid in "${waiting[@]}"; do
        caught=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/"$pid"/status 2>/dev/null || true)
        if [[ -n "$caught" ]] && (((16#$caught >> (ended_with[$pid] - 1) & 1) == 1)); then
          continue
        fi
        if [[ -z "$(cat /proc/"$pid"/task/*/children 2>/dev/null || true)" ]]; then
          kill -KILL "$pid" 2>/dev/null || true
        fi
      done
      killed=parents
    elif [[ $killed != yes ]] && ((SECONDS - started >= stop_within)); then
      kill -KILL "${waiting[@]}" 2>/dev/null || true
      killed=yes
    fi
    sleep 0.05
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
  stopped_step_said "$signal"
  exit $((128 + number))
}
trap 'step_stopped INT 2' INT
trap 'step_stopped TERM 15' TERM
trap 'step_stopped HUP 1' HUP

stoppable_step() {
  # Standard input stays the script's (a background step's would be /dev/null): sudo may ask.
  STOPPABLE_STEP_WITHIN=$((stop_within / 2)) "$@" <&0 &
  step_running=$!
  local status=0
  wait "$step_running" || status=$?
  step_running=""
  return "$status"
}
