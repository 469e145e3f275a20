#!/usr/bin/env bash
# Usage: scripts/with-xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT ...]
# Runs COMMAND under a virtual X server of its own and ends the server afterwards; exits
# with COMMAND's status, or 125 when no server could be started.
#
# Unlike `xvfb-run -a`, any number of these may start at once (tests run in parallel): the
# server picks a free display number itself and says which (-displayfd) instead of the
# caller guessing one that another caller may take first. The server never resets when its
# last client disconnects (-noreset), so what one connection leaves on the root window is
# still there for the next, and no connection lands in the middle of a reset. It listens
# on no TCP port and admits only holders of a fresh cookie, which is also how the script
# knows the display it was told is its own server's: only that server takes the cookie.
# SERVER ARGUMENTS default to "-screen 0 1280x800x24".
set -euo pipefail

server_arguments="-screen 0 1280x800x24"
if [[ "${1:-}" == "-s" ]]; then
  server_arguments=$2
  shift 2
fi
if (($# < 1)); then
  echo "Usage: $0 [-s \"SERVER ARGUMENTS\"] COMMAND [ARGUMENT ...]" >&2
  exit 2
fi

# Seconds a server may take to report its display, and a process to end after TERM.
readonly start_limit=60
readonly end_limit=5
readonly attempts=5

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=""
command=""

# Ends process $1: TERM, then KILL when it has not ended within end_limit seconds, so a
# process that ignores TERM cannot hold the script.
end_process() {
  local process=$1 tick
  kill -TERM "$process" 2>/dev/null || true
  for ((tick = 0; tick < end_limit * 20; tick++)); do
    kill -0 "$process" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$process" 2>/dev/null || true
  wait "$process" 2>/dev/null || true
}

end_server() {
  if [[ -n "$server" ]]; then
    end_process "$server"
    server=""
  fi
}

# shellcheck disable=SC2317 # run by the EXIT trap
end_all() {
  # Bounded as it is, the clean-up is not cut short by a second signal.
  trap '' TERM INT
  if [[ -n "$command" ]]; then
    end_process "$command"
    command=""
  fi
  end_server
  rm -rf "$work"
}
trap end_all EXIT
trap 'exit 143' TERM INT

# The server takes every cookie its file holds, whatever display the entry names; the
# client's entry is written once the number is known.
: >"$work/server-auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/server-auth" add :0 . "$cookie"
export XAUTHORITY="$work/client-auth"

# Starts a server and waits until it reports its display number (once it accepts
# connections), or ends; sets `display`, empty when the server gave none.
start_server() {
  display=""
  # Created here, before the server starts, so that reading it never races the
  # background job's redirection.
  : >"$work/display"
  # shellcheck disable=SC2086 # the server arguments are words by design
  Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$work/server-auth" $server_arguments \
    3>>"$work/display" >"$work/server.log" 2>&1 &
  server=$!
  local deadline=$((SECONDS + start_limit))
  # `read` succeeds only on a whole line, so a number still being written is not taken.
  until IFS= read -r display <"$work/display"; do
    display=""
    if ! kill -0 "$server" 2>/dev/null || ((SECONDS >= deadline)); then
      return
    fi
    sleep 0.05
  done
  display=${display//[[:space:]]/}
}

# A server may report a display that another server has since taken or still holds;
# the cookie test finds out, and a fresh server is started.
for attempt in $(seq 1 "$attempts"); do
  start_server
  if [[ -n "$display" ]]; then
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
    if timeout -k "$end_limit" "$start_limit" xdpyinfo -display ":$display" >/dev/null 2>&1; then
      break
    fi
    echo "$0: display :$display did not admit this script's cookie (attempt $attempt)" >&2
  fi
  end_server
  display=""
done
if [[ -z "$display" ]]; then
  echo "$0: the virtual X server did not start:" >&2
  cat "$work/server.log" >&2
  exit 125
fi
export DISPLAY=":$display"

# In the background, so that a TERM (a test's time-out) ends the command and the server
# at once instead of after the command.
"$@" &
command=$!
status=0
wait "$command" || status=$?
command=""
exit "$status"
