#!/usr/bin/env bash
# Usage: memory-limit-bench-test.sh MAKE_BENCH_INPUTS RENDER_AND_SAVE_BENCH PREVIEW_BENCH
# A photo that fits is not refused under an address-space limit (`ulimit -v`) as shared
# machines set it: a 10000 x 10000 JPEG, which the batch renders and saves in about 750 MB
# beside what the program maps at its start, is saved by the batch and opened in the
# preview under a limit of 1.5 GB. The memory a photo needs was counted as four pictures
# and measured against three quarters of the limit, which refused it.
# And in a batch under 1 GB, a 48-megapixel photo after two of 24 is saved: the blocks the
# decoder and the pixel pool kept from the photos before give way before it is judged,
# where they stayed mapped and it was refused beside them.
# And a 100-megapixel progressive JPEG, whose opening in the window peaks at about 760 MB of
# address space, opens under 900 MB: the memory ledger's own rule (the pictures might take
# three quarters of the room) refused it beside the figure of the whole work, which fits.
set -uo pipefail
make_inputs=$1
render_and_save=$2
preview=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-memory-limit.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
"$make_inputs" --photo large.jpg --size 10000x10000 --setting busy.f1s --data data >/dev/null || exit 1
"$make_inputs" --photo first.jpg --size 6000x4000 --progressive >/dev/null || exit 1
"$make_inputs" --photo second.jpg --size 6000x4000 >/dev/null || exit 1
"$make_inputs" --photo third.jpg --size 8000x6000 >/dev/null || exit 1
"$make_inputs" --photo progressive.jpg --size 10000x10000 --progressive >/dev/null || exit 1
readonly limit_kib=1500000
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

(ulimit -v $limit_kib && exec "$render_and_save" --threads 2 --size Original --setting busy.f1s --data data \
  --output out large.jpg) >log 2>&1
code=$?
[ "$code" -eq 0 ] && [ -s out/large_ombrel.jpg ] ||
  fail "the batch did not save the photo under ulimit -v $limit_kib (exit $code): $(cat log)"

# The preview bench opens the photo as the window does, and ends with 1 when it was refused.
(ulimit -v $limit_kib && exec "$preview" --photo=large.jpg --benchmark_filter=^none$) >log 2>&1
code=$?
[ "$code" -eq 0 ] || fail "the window did not open the photo under ulimit -v $limit_kib (exit $code): $(cat log)"

(ulimit -v 1000000 && exec "$render_and_save" --threads 2 --size Original --setting busy.f1s --data data \
  --output batch first.jpg second.jpg third.jpg) >log 2>&1
code=$?
[ "$code" -eq 0 ] && [ -s batch/third_ombrel.jpg ] ||
  fail "the batch did not save its third photo under ulimit -v 1000000 (exit $code): $(cat log)"
(ulimit -v 900000 && exec "$preview" --photo=progressive.jpg --benchmark_filter=^none$) >log 2>&1
code=$?
[ "$code" -eq 0 ] ||
  fail "the window did not open the progressive photo under ulimit -v 900000 (exit $code): $(cat log)"
exit $status
