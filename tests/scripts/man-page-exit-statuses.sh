#!/usr/bin/env bash
# Usage: man-page-exit-statuses.sh PROGRAM MANUAL-PAGE
# The manual page's EXIT STATUS lists every status the program ends with, and only those,
# as a shell reports them: the program is ended in each way it can end (an answered and an
# unknown option, a number of workers it cannot take, no display, a TERM and an INT while its window is open) in a session of
# its own.
set -uo pipefail
# Job control, so that the program started in the background gets INT as from a terminal
# rather than ignoring it as a plain background job does.
set -m
program=$1
page=$2
source "$(dirname "$0")/scratch-folder.sh"
mkdir -m 700 "$scratch/runtime"
mkdir "$scratch/tmp"
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
  TMPDIR=$scratch/tmp

statuses=()
"$program" --version >/dev/null
statuses+=($?)
"$program" --bogus 2>/dev/null
statuses+=($?)
OMBREL_WORKERS=many "$program" 2>/dev/null
statuses+=($?)
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>/dev/null
statuses+=($?)
for signal in TERM INT; do
  QT_QPA_PLATFORM=offscreen "$program" &
  pid=$!
  # Until the window's instance is claimed (its segment's and semaphore's keys are there).
  while kill -0 "$pid" 2>/dev/null && (($(ls -A "$scratch/tmp" | grep -c '^qipc_') < 2)); do
    sleep 0.01
  done
  kill -s "$signal" "$pid"
  wait "$pid"
  statuses+=($?)
done

observed=$(printf '%s\n' "${statuses[@]}" | sort -n -u)
listed=$(awk '/^\.SH/ { inside = ($0 == ".SH EXIT STATUS") } inside' "$page" |
  sed -n 's/^\.B \([0-9][0-9]*\)$/\1/p' | sort -n -u)
[[ "$observed" == "$listed" ]] || fail "the program ended with: $(echo $observed); $page lists: $(echo $listed)"
echo "the manual page lists the statuses the program ends with: $(echo $listed)"
