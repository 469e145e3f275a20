#!/usr/bin/env bash
# Installs what is missing, builds and starts Ombrel with the given photos and folders
# (relative paths count from where it is called).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

# The window needs an X display: without one (a server, an SSH session) say so now, not
# after minutes of installing and building. Options (--help, --version, the toolkit's
# -platform) are the program's to answer, with or without a display.
needs_display=yes
for argument in "$@"; do
  [[ "$argument" != -* ]] || needs_display=no
done
if [[ $needs_display == yes && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  # The way to a virtual display, with this call's own arguments, ready to paste: the
  # first command installs the server (Xvfb is not there on a bare system), the second
  # starts one of its own for the program (scripts/with-xvfb.sh: xvfb-run -a can wait for
  # ever on a busy machine, when its server is ready before it listens for that).
  here=$(dirname "$0")
  virtual="$(printf '%q' "$here/scripts/install-deps.sh") --virtual-display && $(printf '%q ' "$here/scripts/with-xvfb.sh" "$0" "$@")"
  echo "run.sh: no X display (DISPLAY is not set), so Ombrel's window cannot be shown. Run it in a desktop" \
    "session, on a virtual display: \`${virtual% }\` (the first part installs one, as root or through" \
    "sudo), or let scripts/screenshot.sh take a picture of it." >&2
  exit 255
fi

"$root/scripts/install-deps.sh"
# Only the program and what it needs to run, not the tests and benchmarks.
"$root/scripts/build.sh" --target ombrel_runnable
exec "$root/build/src/host/ombrel" "$@"
