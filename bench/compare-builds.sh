#!/usr/bin/env bash
# Usage: bench/compare-builds.sh [--rounds N] BEFORE AFTER [ARGUMENT ...]
# Runs two builds of bench_RenderAndSaveBench (BEFORE and AFTER, e.g. the last landed
# program and a change) on the same ARGUMENTs, taking turns N times (3 unless told), so
# that both see the same load on a shared machine. Each run is followed by `vips copy` of
# the same photos at quality 90 (as often as --batch renders them), where vips is
# installed, as the yardstick under that load. vips is kept out of the bench's own path,
# so the bench's CPU time is the program's alone. Prints one line per run: the load average at its start, the bench's
# per-photo and batch lines, its wall, user and system seconds and peak memory, and the
# yardstick's.
set -euo pipefail
rounds=3
if [[ "${1:-}" == "--rounds" ]]; then
  rounds=$2
  shift 2
fi
if (($# < 2)); then
  echo "Usage: $0 [--rounds N] BEFORE AFTER [ARGUMENT ...]" >&2
  exit 2
fi
before=$1
after=$2
shift 2
# The photos among the arguments: those that name a file and follow no option that takes a value.
# With --batch N the yardstick copies them N times over, as the batch renders them.
photos=()
copies=1
previous=""
for argument in "$@"; do
  if [[ -f "$argument" && "$previous" != --* ]]; then
    photos+=("$argument")
  fi
  [[ "$previous" == --batch ]] && copies=$argument
  previous=$argument
done
yardstick=()
for ((copy = 0; copy < copies; ++copy)); do
  yardstick+=("${photos[@]}")
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-compare.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
vips=$(command -v vips || true)

for ((round = 1; round <= rounds; ++round)); do
  for which in before after; do
    program=$before
    [[ $which == after ]] && program=$after
    load=$(cut -d' ' -f1 /proc/loadavg)
    PATH=/nonexistent /usr/bin/time -f "%e %U %S %M" -o "$scratch/time" "$program" "$@" >"$scratch/out" 2>/dev/null ||
      echo "round $round $which: the bench failed" >&2
    read -r wall user system peak <"$scratch/time"
    echo "round $round $which load $load | wall ${wall} s user ${user} s system ${system} s peak $((peak / 1024)) MiB"
    grep -E "load .* render|^batch" "$scratch/out" | sed -E 's/ +/ /g; s/^/    /'
    if [[ -n "$vips" && ${#yardstick[@]} -gt 0 ]]; then
      /usr/bin/time -f "%e %U %S %M" -o "$scratch/time" \
        bash -c 'for photo in "${@:2}"; do "$1" copy "$photo" "'"$scratch"'/copy.jpg[Q=90]"; done' _ "$vips" "${yardstick[@]}"
      read -r wall user system peak <"$scratch/time"
      echo "    vips copy: wall ${wall} s user ${user} s system ${system} s peak $((peak / 1024)) MiB"
    fi
  done
done
