#!/usr/bin/env bash
# Usage: strip-bench-test.sh MAKE_BENCH_INPUTS STRIP_BENCH
# The strip bench under the memory a shared machine gives, and with photos it cannot read.
# Eight 48-megapixel photos all arrive in the strip under an address-space limit (`ulimit
# -v`) that fits the open of one of them (576 MB) beside the program: arriving takes what a
# thumbnail's read takes, and only the photo opened is judged for its open. Photos that
# cannot be read are counted and told in the program's words, and a measurement the
# program fails in ends with its words and the run with status 1, never by an uncaught
# exception.
set -uo pipefail
make_inputs=$1
bench=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-strip-bench-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
# Two pool threads: the work, not the machine's processors, decides what is mapped.
export OMBREL_WORKERS=2

"$make_inputs" --photo large.jpg --size 8000x6000 >/dev/null 2>&1 || exit 1
(ulimit -v 1150000 && exec "$bench" --photo=large.jpg --count=8 --benchmark_filter=^Intake) >log 2>&1
code=$?
[ "$code" -eq 0 ] || fail "under ulimit -v 1150000 the bench exits $code: $(cat log)"
grep -q 'photos=8 refused=0' log || fail "under ulimit -v 1150000 not all 8 photos arrived in the strip: $(cat log)"

"$make_inputs" --photo photo.jpg --size 600x400 >/dev/null 2>&1 || exit 1
head -c 3000 photo.jpg >damaged.jpg
"$bench" --photo=damaged.jpg --count=2 '--benchmark_filter=^Intake|ReadAndReduceOnGuiThread' >log 2>&1
code=$?
[ "$code" -eq 1 ] || fail "with a damaged photo the bench exits $code, not 1: $(cat log)"
grep -q '0 of 2 photos arrived in the strip, 2 refused' log || fail "the refusals are not reported: $(cat log)"
grep -q 'photos=0 refused=2' log || fail "the refusals are not counted: $(cat log)"
grep -q 'damaged\.jpg.*damaged' log || fail "the refusal's words are not told: $(cat log)"
grep -q 'ReadAndReduceOnGuiThread *ERROR OCCURRED' log ||
  fail "the measurement that failed does not say so: $(cat log)"
exit "$status"
