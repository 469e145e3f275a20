#!/usr/bin/env bash
# Usage: memory-group-bench-test.sh MAKE_BENCH_INPUTS RENDER_AND_SAVE_BENCH
# A photo that fits a memory group is saved there though the group holds the page cache of
# files read before it: a 24-megapixel JPEG, whose batch touches about 300 MB, is saved in a
# fresh 500 MB group after 330 MB of a file were written and read twice there, which leaves
# that cache on the kernel's active list. Only the inactive cache was counted as room, and
# the photo was refused ("allows it 153 MB more") where the kernel would have given the
# cache back. Needs a memory group of the version 1 controller, which root can make; exits
# 77 (skipped) with the reason where none can be made.
set -uo pipefail
make_inputs=$1
render_and_save=$2
group=/sys/fs/cgroup/memory/ombrel-bench-group-$$
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-memory-group.XXXXXX")
trap 'rm -rf "$scratch"; [ -d "$group" ] && rmdir "$group"' EXIT
if ! mkdir "$group" 2>/dev/null || ! echo 500000000 >"$group/memory.limit_in_bytes"; then
  echo "skipped: no memory group of the version 1 controller can be made here (root, /sys/fs/cgroup/memory)"
  exit 77
fi
cd "$scratch" || exit 1
"$make_inputs" --photo photo.jpg --size 6000x4000 --setting busy.f1s --data data >/dev/null || exit 1
# In the group: the file's pages are charged to it as they are written and read.
(
  echo $BASHPID >"$group/cgroup.procs" || exit 1
  head -c 330000000 /dev/urandom >cache.bin && sync && cat cache.bin >/dev/null && cat cache.bin >/dev/null || exit 1
  exec "$render_and_save" --threads 2 --size Original --setting busy.f1s --data data --output out photo.jpg
) >log 2>&1
code=$?
rm -f cache.bin
if [ "$code" -ne 0 ] || [ ! -s out/photo_ombrel.jpg ]; then
  echo "FAIL: the photo was not saved in a 500 MB group holding 330 MB of page cache (exit $code): $(cat log)" >&2
  exit 1
fi
