#!/usr/bin/env bash
# Usage: need-follows-work-bench-test.sh MAKE_BENCH_INPUTS RENDER_AND_SAVE_BENCH DATA_FOLDER {group|address-space}
# What a photo is judged to need follows the work done on it, so that a photo whose work fits
# is saved and one whose work does not is refused in words before it starts, never ended by
# the kernel half-way.
#
# group (root, a memory control group of version 1 or 2 of its own): in a group of 500 MiB, a
# 48-megapixel photo with the shipped setting Mood_Dreamy, whose blur and glow work on a
# tile and a margin of a thousand pixels, is refused in words, where it was accepted (one
# figure for every setting, measured with the busy one) and the kernel's out-of-memory
# killer ended the batch; with a film setting, whose work takes 200 MiB, it is still saved;
# in a group of 900 MiB the dreamy one is saved. In a group of 400 MiB the dreamy one is
# saved at 640 pixels, judged for that size, where it was judged as at its own size and
# refused, and at its own size is refused in words.
#
# address-space: under `ulimit -v 1000000` a 100-megapixel photo with a film setting, whose
# whole process peaks at 0.6 GB, is saved on eight threads, where its need was named 1.3 to
# 1.9 times what its work takes and it was refused; with Mood_Dreamy, whose work does not
# fit 1.1 GB, it is refused in words, where it was accepted and ran out of memory rendering.
set -uo pipefail
make_inputs=$1
bench=$2
data=$3
mode=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-need.XXXXXX")
group=
cleanup() {
  if [ -n "$group" ] && [ -d "$group" ]; then
    # The bench has ended; what it left charged moves to the parent with the group's end.
    rmdir "$group" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch" || exit 1
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
# saved PHOTO: whether the batch wrote the photo's file.
saved() {
  [ -s "out/${1%.jpg}_ombrel.jpg" ]
}

case $mode in
group)
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: making a memory control group takes root"
    exit 77
  fi
  # A group of the test's own below the one it runs in: version 1's memory controller, or
  # version 2's unified hierarchy.
  own=$(sed -n 's/^[0-9]*:memory:\(.*\)$/\1/p' /proc/self/cgroup)
  if [ -n "$own" ] && [ -d "/sys/fs/cgroup/memory$own" ]; then
    group=/sys/fs/cgroup/memory${own%/}/ombrel-need-$$
    limit_file=memory.limit_in_bytes
  else
    own=$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup)
    group=/sys/fs/cgroup${own%/}/ombrel-need-$$
    limit_file=memory.max
  fi
  if ! mkdir "$group" 2>/dev/null || [ ! -w "$group/$limit_file" ]; then
    group=
    echo "SKIP: no memory control group can be made here"
    exit 77
  fi
  "$make_inputs" --photo photo48.jpg --size 8000x6000 >/dev/null || exit 1
  # in_group MIB SETTING PHOTO [SIZE]: the bench alone in a group of MIB mebibytes, saving
  # at SIZE (Original unless given); its status.
  in_group() {
    echo $(($1 << 20)) >"$group/$limit_file" || return 255
    rm -rf out
    sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$group" \
      "$bench" --threads 2 --size "${4:-Original}" --setting "$data/ColorFilm/$2.f1s" --data "$data" --output out \
      "$3" >log 2>&1
  }
  in_group 500 Mood_Dreamy photo48.jpg
  code=$?
  [ "$code" -ne 137 ] && [ "$code" -lt 128 ] || fail "Mood_Dreamy in 500 MiB was ended by a signal (exit $code): $(cat log)"
  saved photo48.jpg || grep -q "would need about" log ||
    fail "Mood_Dreamy in 500 MiB was neither saved nor refused in words (exit $code): $(cat log)"
  in_group 500 Film_Teal photo48.jpg
  code=$?
  [ "$code" -eq 0 ] && saved photo48.jpg || fail "Film_Teal in 500 MiB was not saved (exit $code): $(cat log)"
  in_group 900 Mood_Dreamy photo48.jpg
  code=$?
  [ "$code" -eq 0 ] && saved photo48.jpg || fail "Mood_Dreamy in 900 MiB was not saved (exit $code): $(cat log)"
  # A save at 640 pixels is judged for that size: the photo and its small copy, not the
  # render of the whole photo, which does not fit here.
  in_group 400 Mood_Dreamy photo48.jpg 640
  code=$?
  [ "$code" -eq 0 ] && saved photo48.jpg || fail "Mood_Dreamy at 640 in 400 MiB was not saved (exit $code): $(cat log)"
  in_group 400 Mood_Dreamy photo48.jpg
  code=$?
  ! saved photo48.jpg && grep -q "would need about" log ||
    fail "Mood_Dreamy at its own size in 400 MiB was not refused in words (exit $code): $(cat log)"
  ;;
address-space)
  "$make_inputs" --photo photo100.jpg --size 10000x10000 >/dev/null || exit 1
  (ulimit -v 1000000 && exec "$bench" --threads 8 --size Original --setting "$data/ColorFilm/Film_Teal.f1s" \
    --data "$data" --output out photo100.jpg) >log 2>&1
  code=$?
  [ "$code" -eq 0 ] && saved photo100.jpg ||
    fail "a 100-megapixel photo with Film_Teal was not saved under ulimit -v 1000000 (exit $code): $(cat log)"
  # With Mood_Dreamy its work does not fit 1.1 GB: refused in words before it starts, where
  # it was accepted and its render ran out of memory.
  rm -rf out
  (ulimit -v 1100000 && exec "$bench" --threads 8 --size Original --setting "$data/ColorFilm/Mood_Dreamy.f1s" \
    --data "$data" --output out photo100.jpg) >log 2>&1
  code=$?
  ! saved photo100.jpg && grep -q "would need about" log && ! grep -q "Ran out of memory" log ||
    fail "a 100-megapixel photo with Mood_Dreamy was not refused in words under ulimit -v 1100000 (exit $code): $(cat log)"
  ;;
*)
  echo "usage: $0 MAKE_BENCH_INPUTS RENDER_AND_SAVE_BENCH DATA_FOLDER {group|address-space}" >&2
  exit 2
  ;;
esac
exit $status
