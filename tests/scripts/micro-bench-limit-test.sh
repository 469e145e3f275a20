#!/usr/bin/env bash
# Usage: micro-bench-limit-test.sh IMAGE_FILES_BENCH JPEG_DECODING_COST_BENCH
# The measuring programs end in words under an address-space limit (`ulimit -v`), never by
# a signal: a measurement the program's refusal or libjpeg's want of memory ends is
# reported with its words, the measurements after it are still made, and the status is 1.
# Under such limits a refused photo's exception ended the whole run by std::terminate, and
# the JPEG measurement's coded copy freed libjpeg's outgrown buffer a second time.
set -uo pipefail
image_files=$1
jpeg_cost=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-micro-bench-limit.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
# The pool the encoders and decoders use is held small, as on a machine of few cores: its
# threads' reservations would otherwise count against the limits below.
export OMBREL_WORKERS=2
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# A 24-megapixel photo needs more than the whole of 300 MB to render and save, so its
# load is refused whatever the program mapped at its start; turning a picture upright
# after it needs no photo and is still measured.
(ulimit -v 300000 && exec "$image_files" --benchmark_filter='LoadJpeg|TurnEightBit/3' --benchmark_min_time=0) \
  >"$scratch/log" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "the photo measurement under ulimit -v 300000 ended with $code, not 1: $(cat "$scratch/log")"
grep -q "LoadJpeg.*ERROR OCCURRED: 'The photo is 6000 x 4000 pixels.*ulimit -v" "$scratch/log" ||
  fail "the refused load was not reported in the program's words: $(cat "$scratch/log")"
grep -q "^TurnEightBit/3/real_time .*MP/s" "$scratch/log" ||
  fail "the measurement after the refused one was not made: $(cat "$scratch/log")"

# Coding a copy of a progressive photo into memory runs out at some of these limits, at
# different places on different machines; each run must end in words.
for limit in 100000 120000 150000 200000; do
  (ulimit -v $limit && exec "$jpeg_cost" --benchmark_filter=CodedCopyForBands --benchmark_min_time=0) \
    >"$scratch/log" 2>&1
  code=$?
  if [ "$code" -gt 1 ]; then
    fail "the JPEG measurement under ulimit -v $limit ended with $code: $(tail -5 "$scratch/log")"
  elif [ "$code" -eq 1 ] && ! grep -q "ERROR OCCURRED: '" "$scratch/log"; then
    fail "the JPEG measurement under ulimit -v $limit failed without words: $(tail -5 "$scratch/log")"
  fi
done
exit $status
