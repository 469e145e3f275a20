#!/usr/bin/env bash
# Usage: render-and-save-bench-test.sh MAKE_BENCH_INPUTS RENDER_AND_SAVE_BENCH
# The batch bench's command line and exit status: the save dialog's size names, a failed
# photo, and a TERM or INT that arrives while a photo is being written, which ends the batch
# as a Cancel does and then the bench by that signal; and its yardstick, a `vips copy` of
# the same photos. The vips it finds is a stand-in of this test's own, which writes the
# copy as the real one does, at once: whether vips is installed here changes nothing.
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
mkdir stand-ins
cat >stand-ins/vips <<'VIPS'
#!/bin/sh
# vips copy IN OUT[OPTIONS]: OUT without its options, a copy of IN.
[ "$1" = copy ] && [ $# -eq 3 ] || exit 2
exec cp "$2" "${3%%\[*}"
VIPS
chmod +x stand-ins/vips
export PATH=$scratch/stand-ins:$PATH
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

# A batch of one photo taken three times over renders three photos and writes three of
# them, beside the yardstick's one copy, which it times.
rm -rf out
bench --size 300 --batch 3 photo.jpg >log 2>&1 || fail "--batch 3 exits $?: $(cat log)"
grep -q '^3 photos' log || fail "--batch 3 did not render three photos: $(cat log)"
written=$(ls out | grep -c '_ombrel\.jpg$')
[ "$written" -eq 3 ] || fail "--batch 3 wrote $written photos: $(ls out)"
[ "$(ls out | grep -vc '_ombrel\.jpg$')" -eq 1 ] && [ -s out/vips-copy.jpg ] ||
  fail "the yardstick's copy is not the one other file: $(ls out)"
# In the desktop's language: a German one writes a decimal comma.
grep -q '; vips copy [0-9.,]* s, ratio [0-9.,]*$' log || fail "the yardstick's time is not printed: $(cat log)"

# A folder brings the photos the program would take from it: in any case, by a name that is
# not UTF-8 too (under a UTF-8 locale, whatever the test's own), and no TIFF; a path the
# program would not take is named, and fails the run.
mkdir found
cp photo.jpg found/Mixed.Jpg
cp photo.jpg "found/$(printf 'caf\351.jpg')"
cp photo.jpg found/scan.tif
rm -rf out
LC_ALL=C.UTF-8 bench --size 300 found >log 2>&1 || fail "a folder of photos exits $?: $(cat log)"
grep -q '^2 photos' log || fail "the folder did not bring its two photos: $(cat log)"
[ -s "out/$(printf 'caf\351_ombrel.jpg')" ] && [ -s out/Mixed_ombrel.Jpg ] && [ ! -e out/scan_ombrel.tif ] ||
  fail "the folder's photos were not the ones written: $(ls out)"
LC_ALL=C.UTF-8 bench --size 300 found/scan.tif photo.jpg >log 2>&1
code=$?
[ "$code" -eq 1 ] || fail "a path left out exits $code"
grep -q 'scan.tif' log && grep -q '^1 photos' log || fail "the path left out is not named: $(cat log)"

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

# Runs a command and prints how it ended, as its parent sees it: "signal N" when a signal
# ended it, "exit N" otherwise. Its process id goes to the file PID-FILE first, what it
# prints to LOG.
run_telling_its_end() {
  local pid_file=$1 log=$2
  shift 2
  perl -e '
    my ($pid_file, $log) = (shift, shift);
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) {
      open(STDOUT, ">", $log) && open(STDERR, ">&", \*STDOUT) || die "$log: $!";
      exec { $ARGV[0] } @ARGV or exit 127;
    }
    open(my $file, ">", "$pid_file.new") || die "$pid_file: $!";
    print $file "$pid\n";
    close $file;
    rename("$pid_file.new", $pid_file);
    waitpid($pid, 0);
    print(($? & 127) ? "signal " . ($? & 127) . "\n" : "exit " . ($? >> 8) . "\n");
  ' "$pid_file" "$log" "$@"
}

"$make_inputs" --photo large.jpg --size 3000x2000 --setting busy.f1s --data data >/dev/null || exit 1
for signal in TERM INT; do
  run=$scratch/$signal
  mkdir -p "$run/tmp"
  TMPDIR=$run/tmp run_telling_its_end "$run/pid" "$run/log" "$bench" --threads 2 --write-behind off --batch 50 \
    --setting busy.f1s --data data --output "$run/out" large.jpg >"$run/end" &
  reporter=$!
  while kill -0 "$reporter" 2>/dev/null && [ ! -s "$run/pid" ]; do
    sleep 0.002
  done
  pid=$(cat "$run/pid")
  # Until a save has made its temporaries (or the bench has ended, which fails below).
  while kill -0 "$pid" 2>/dev/null && [ -z "$(temporaries "$run")" ]; do
    sleep 0.002
  done
  kill -s "$signal" "$pid" 2>/dev/null
  wait "$reporter"
  # Ended by the signal itself, after its clean-up: a shell reports 128 + its number and a
  # loop around the bench stops on Ctrl-C.
  expected="signal $(kill -l "$signal")"
  [ "$(cat "$run/end")" = "$expected" ] ||
    fail "$signal during a save: $(cat "$run/end"), not $expected: $(tail -3 "$run/log")"
  left=$(temporaries "$run")
  [ -z "$left" ] || fail "$signal during a save leaves $left"
done
exit "$status"
