#!/usr/bin/env bash
# Usage: window-save-bench-test.sh MAKE_BENCH_INPUTS PREVIEW_BENCH
# What the window keeps gives way before a save is refused. Three photos of 24 megapixels,
# the first shown in the preview with a double exposure (another photo of 6000 x 4000 laid
# over it), are saved at 640 pixels from the window under an address-space limit of 775 MB.
# The double exposure the window's preview had read stayed mapped, kept for its next render,
# and the save's own reading of it was refused ("it would need about 144 MB of memory to
# read"): the first photo was not saved.
set -uo pipefail
make_inputs=$1
preview=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-window-save.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
"$make_inputs" --photo photo.jpg --size 6000x4000 >/dev/null || exit 1
"$make_inputs" --photo layer.jpg --size 6000x4000 >/dev/null || exit 1
# Two workers, whatever the machine's cores: each thread's reservations count against the limit.
(export OMBREL_WORKERS=2 && ulimit -v 775000 && exec "$preview" --photo=photo.jpg --double-exposure=layer.jpg \
  --count=3 --save=640 --benchmark_filter=^none$) >log 2>&1
code=$?
if [ "$code" -ne 0 ] || ! grep -q '^saved 3 of 3 ' log; then
  echo "FAIL: the window did not save its three photos under ulimit -v 775000 (exit $code): $(cat log)" >&2
  exit 1
fi
exit 0
