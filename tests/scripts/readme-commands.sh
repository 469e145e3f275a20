#!/usr/bin/env bash
# Usage: readme-commands.sh SOURCE-FOLDER BUILD-FOLDER
# Runs every command of the README's ```sh blocks, in the README's order, as a reader would,
# so that a command that went stale fails the tests. The reader's home is a scratch folder
# (~/.local is the install's prefix there, ~/Pictures/holiday a folder with a photo), and
# nobody is asked. A command that cannot run here unchanged is run in a form that shows it
# still works: ./run.sh runs as written without a display (one line, status 255) and then
# answers --version instead of opening a window, the measurements run on a small photo for
# one iteration, and ./test.sh is left to .ci/run, which runs it. The program starts once
# before the install, as a reader's would (its start makes the reader's settings folder), and
# the reader keeps a setting of their own, which the uninstall must leave. A command this
# script does not know fails it: a new command in the README needs its line here.
# Each command is printed with what it printed.
source "$(dirname "$0")/fail-loudly.sh"
root=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
# A newcomer reads it first: it stays short.
lines=$(wc -l <"$root/README.md")
((lines <= 250)) || { echo "README.md has $lines lines; it keeps to 250" >&2; exit 1; }
# The commands build into build/ with warnings as errors; any other build folder would be
# built again from nothing.
if [[ "$build" != "$root/build" ]] || ! grep -q '^OMBREL_WERROR:BOOL=ON$' "$build/CMakeCache.txt"; then
  echo "skipped: the README's commands use $root/build, configured with OMBREL_WERROR=ON"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export BREVANE_UNINSTALL_UNATTENDED=1 MANPAGER=cat PAGER=cat
# The reader runs the commands: the uninstaller's part that works in the reader's folders
# becomes the one who runs this script, whatever terminal or sudo it was started from.
export SUDO_UID=$(id -u) SUDO_GID=$(id -g)
unset PKEXEC_UID
mkdir -p "$HOME/Pictures/holiday"
cd "$root"

# The command as it is run here, or nothing to leave it out; fails on a command it does not know.
rewrite() {
  local command=$1
  case "$command" in
    "./test.sh") ;;  # .ci/run runs it
    "./run.sh "*)
      # As written where there is no display, then --version (which needs none) in place of
      # opening the window.
      echo "without_display $command && ./run.sh --version && started_once" ;;
    "scripts/install.sh --prefix "*)
      echo "$command && without_debug_information ~/.local/lib/Caskel/Ombrel && keep_a_setting" ;;
    "QT_QPA_PLATFORM=offscreen build/tests/test_host "* | "~/.local/bin/ombrel --version" | "man -M ~/.local/share/man ombrel" | \
      "~/.local/bin/brevane-uninstall Ombrel" | "scripts/build.sh --target ombrel_benchmarks" | \
      'bench=$(mktemp -d)' | 'rm -rf $bench')
      echo "$command" ;;
    "build/bench/bench_MakeBenchInputs "*) echo "${command/--size 6000x4000/--size 600x400}" ;;
    "build/bench/bench_RenderAndSaveBench "* | "build/bench/bench_CpuTimeline -- "*) echo "$command" ;;
    "build/bench/bench_PreviewBench "* | "build/bench/bench_StripBench "*)
      echo "${command/--count=50/--count=3} --benchmark_min_time=0" ;;
    "scripts/screenshot.sh "*)
      # Its photos: a small one in the reader's folder.
      echo "build/bench/bench_MakeBenchInputs --photo ~/Pictures/holiday/beach.jpg --size 600x400 --setting ~/busy.f1s --data ~/data >/dev/null && $command" ;;
    *)
      echo "readme-commands.sh does not know the README's command: $command" >&2
      return 1 ;;
  esac
}

script="$scratch/commands.sh"
cat >"$script" <<'COMMANDS'
set -euo pipefail
# A command run where there is no display says so in one line and ends with 255 at once,
# before it installs or builds anything (which would print more).
without_display() {
  local status=0 output
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1) || status=$?
  echo "$output"
  if [[ $status -ne 255 || $(wc -l <<<"$output") -ne 1 || "$output" != *"no X display"* ]]; then
    echo "without a display, $* ended with $status instead of one line and 255" >&2
    return 1
  fi
}
# The program started once, unseen, until its window has settled: the start makes the
# reader's settings folder, where the install must put nothing.
started_once() {
  QT_QPA_PLATFORM=offscreen OMBREL_SCREENSHOT=~/first-start.png build/src/host/ombrel >/dev/null 2>&1 &&
    [[ -d "$XDG_DATA_HOME/Caskel/Ombrel" ]] || { echo "the program's first start made no settings folder" >&2; return 1; }
}
# A setting the reader keeps, where the program keeps it.
keep_a_setting() {
  mkdir -p "$XDG_DATA_HOME/Caskel/Ombrel/ColorFilm" &&
    cp "$(ls -d data/ColorFilm/*.f1s | head -n 1)" "$XDG_DATA_HOME/Caskel/Ombrel/ColorFilm/My_Look.f1s"
}
# The programs an install put in this folder carry no debug information.
without_debug_information() {
  local file
  for file in "$1"/*; do
    if [[ -f "$file" && "$(head -c 4 "$file")" == $'\x7fELF' ]] && readelf -S "$file" | grep -q '\.debug_'; then
      echo "$file was installed with its debug information" >&2
      return 1
    fi
  done
}
COMMANDS
count=0
while IFS= read -r line; do
  command=$(sed -E 's/[[:space:]]{2,}#.*$//; s/[[:space:]]+$//' <<<"$line")
  [[ -n "$command" ]] || continue
  count=$((count + 1))
  run=$(rewrite "$command")
  if [[ -z "$run" ]]; then
    printf 'echo %q\n' "\$ $command  (not run here: .ci/run runs it)" >>"$script"
    continue
  fi
  printf 'echo %q\n%s\n' "\$ $command$([[ "$run" != "$command" ]] && echo "  (run as: $run)")" "$run" >>"$script"
done < <(awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 } inside' README.md)
((count > 0)) || { echo "no commands found in README.md" >&2; exit 1; }

bash "$script"

# The install and the uninstall leave nothing of Ombrel behind but, perhaps, the record; the
# reader's own settings stay.
left=$(cd "$HOME" && find .local -not -type d -not -path ".local/etc/xdg/Caskel/Ombrel.conf" \
  -not -path ".local/share/Caskel/Ombrel/*" 2>/dev/null || true)
if [[ -n "$left" ]]; then
  echo "left behind after the uninstall:" >&2
  echo "$left" >&2
  exit 1
fi
[[ -f "$XDG_DATA_HOME/Caskel/Ombrel/ColorFilm/My_Look.f1s" ]] ||
  { echo "the uninstall removed the reader's own setting" >&2; exit 1; }
[[ -s "$HOME/shot.png" ]] || { echo "the screenshot is missing" >&2; exit 1; }
echo "$count commands of the README ran"
