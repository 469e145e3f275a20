#!/usr/bin/env bash
# Usage: render-and-save-bench-test.sh MAKE_BENCH_INPUTS RENDER_AND_SAVE_BENCH
# The batch bench's command line and exit status: the save dialog's size names, a failed
# photo, and a TERM or INT that arrives while a photo is being written.
set -uo pipefail
# Job control, so that the bench started in the background gets INT as from a terminal
# rather than ignoring it as a plain background job does.
set -m
make_inputs=$1
bench=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-bench-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
"$make_inputs" --photo photo.jpg --size 600x400 --setting busy.f1s --data data >/dev/null || exit 1
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
bench() {
  "$bench" --threads 2 --setting busy.f1s --data data --output out "$@"
}

# The dialog's names, as its list shows them or by their first word, and numbers.
for size in Original Large "Medium (640 pixels long)" small 300; do
  bench --size "$size" photo.jpg >log 2>&1 || fail "--size '$size' exits $?: $(cat log)"
done
grep -q -- '-> 300x200' log || fail "--size 300 did not reduce the photo: $(cat log)"
bench --size Huge photo.jpg >log 2>&1
code=$?
[ "$code" -eq 2 ] || fail "--size Huge exits $code"
grep -q 'Huge' log || fail "--size Huge is not named: $(cat log)"

# A photo that fails fails the run, though the one after it was written.
printf 'no photo' >broken.jpg
bench broken.jpg photo.jpg >log 2>&1
code=$?
[ "$code" -eq 1 ] || fail "a failed photo exits $code"

# The program's own temporaries: hidden files beside the outputs, the source's copy in the
# temporary folder.
temporaries() {
  ls -A "$1/out" 2>/dev/null | grep '^\.'
  ls -A "$1/tmp" | grep '^brevane_tmp_image_'
}
"$make_inputs" --photo large.jpg --size 3000x2000 --setting busy.f1s --data data >/dev/null || exit 1
for signal in TERM INT; do
  run=$scratch/$signal
  mkdir -p "$run/tmp"
  TMPDIR=$run/tmp "$bench" --threads 2 --write-behind off --batch 50 --setting busy.f1s --data data \
    --output "$run/out" large.jpg >"$run/log" 2>&1 &
  pid=$!
  # Until a save has made its temporaries (or the bench has ended, which fails below).
  while kill -0 "$pid" 2>/dev/null && [ -z "$(temporaries "$run")" ]; do
    sleep 0.002
  done
  kill -s "$signal" "$pid" 2>/dev/null
  wait "$pid"
  code=$?
  expected=$((128 + $(kill -l "$signal")))
  [ "$code" -eq "$expected" ] || fail "$signal during a save exits $code, not $expected: $(tail -3 "$run/log")"
  left=$(temporaries "$run")
  [ -z "$left" ] || fail "$signal during a save leaves $left"
done
exit "$status"
