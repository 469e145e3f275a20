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
# on no TCP port and admits only holders of a fresh cookie.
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

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
server=""
end_server() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap end_server EXIT
trap 'exit 143' TERM INT

# The server takes every cookie its file holds, whatever display the entry names; the
# client's entry is written once the number is known.
: >"$work/server-auth"
: >"$work/client-auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/server-auth" add :0 . "$cookie"

# shellcheck disable=SC2086 # the server arguments are words by design
Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$work/server-auth" $server_arguments \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!

# The number arrives once the server accepts connections.
display=""
for _ in $(seq 1 600); do
  display=$(tr -d '[:space:]' <"$work/display")
  [[ -n "$display" ]] && break
  if ! kill -0 "$server" 2>/dev/null; then
    break
  fi
  sleep 0.05
done
if [[ -z "$display" ]]; then
  echo "$0: the virtual X server did not start:" >&2
  cat "$work/server.log" >&2
  exit 125
fi

export DISPLAY=":$display"
export XAUTHORITY="$work/client-auth"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

# In the background, so that a TERM (a test's time-out) ends the command and the server
# at once instead of after the command.
"$@" &
command=$!
trap 'kill "$command" 2>/dev/null || true; exit 143' TERM INT
status=0
wait "$command" || status=$?
exit "$status"
