#!/usr/bin/env bash
# Usage: run-path-without-test-frameworks.sh SOURCE-FOLDER
# ./run.sh on a fresh machine, where only the packages it installs itself are: a copy of
# this checkout is configured as ./run.sh, scripts/install.sh and scripts/screenshot.sh
# configure it (scripts/configure.sh), in a sandbox (bubblewrap) that hides the files of
# the packages only ./test.sh installs, GoogleTest and Google Benchmark among them. It
# configures without the tests and the benchmarks, and asked for the tests there it stops
# and says how to install what they need. The same folder configured then as ./test.sh
# configures it gains the tests, and keeps them when the run path configures it once more;
# through all of it the program is built by the same commands, so whichever command comes
# second compiles nothing of it again. Only configured, never built.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"
command -v bwrap >/dev/null || fail "bubblewrap (bwrap) is not installed; scripts/install-deps.sh --tests installs it"
if ! refusal=$(bwrap --dev-bind / / true 2>&1); then
  echo "skipped: bubblewrap cannot make a sandbox here: $refusal"
  exit 77
fi
copy=$scratch/ombrel
copy_checkout "$source" "$copy"

# The files of the packages only ./test.sh installs, as dpkg lists them.
mapfile -t packages < <(LC_ALL=C comm -13 <("$copy/scripts/install-deps.sh" --print) \
  <("$copy/scripts/install-deps.sh" --print --tests))
for package in "${packages[@]}"; do
  dpkg-query -L "$package" 2>/dev/null || true
done | LC_ALL=C sort -u >"$scratch/owned"
grep -qx '/usr/include/gtest/gtest.h' "$scratch/owned" ||
  fail "GoogleTest is not among the packages only ./test.sh installs: ${packages[*]}"

# Hidden in the sandbox: each folder that holds nothing but those files (an empty one in
# its place), and their files in folders other packages share (an empty file in place). A
# folder holds nothing else when each of its entries is one of those files and each folder
# among them holds nothing else either: judged deepest first, a folder after its own.
declare -A listed=() own_only=()
while IFS= read -r path; do
  listed[$path]=1
done <"$scratch/owned"
while IFS= read -r folder; do
  [[ -d "$folder" && ! -L "$folder" ]] || continue
  for entry in "$folder"/* "$folder"/.[!.]* "$folder"/..?*; do
    [[ -e "$entry" || -L "$entry" ]] || continue
    [[ -n "${listed[$entry]:-}" ]] || continue 2
    [[ ! -d "$entry" || -L "$entry" || -n "${own_only[$entry]:-}" ]] || continue 2
  done
  own_only[$folder]=1
done < <(LC_ALL=C sort -r "$scratch/owned")
hidden=()
hidden_folders=0
while IFS= read -r path; do
  parent=${path%/*}
  if [[ -n "$parent" && -n "${own_only[$parent]:-}" ]]; then
    continue
  elif [[ -n "${own_only[$path]:-}" ]]; then
    hidden+=(--tmpfs "$path")
    hidden_folders=$((hidden_folders + 1))
  elif [[ -f "$path" && ! -L "$path" ]]; then
    hidden+=(--ro-bind /dev/null "$path")
  fi
done <"$scratch/owned"
sandboxed() {
  bwrap --dev-bind / / "${hidden[@]}" --die-with-parent -- "$@"
}
sandboxed test ! -s /usr/include/gtest/gtest.h || fail "the sandbox does not hide GoogleTest"

# The commands ninja would build the program and its manual with, and what it could build.
program_commands() {
  ninja -C "$copy/build" -t commands ombrel_runnable
}
optional_targets() {
  ninja -C "$copy/build" -t targets all | grep -cE '^(test|bench)_[A-Za-z_]*:' || true
}

sandboxed "$copy/scripts/configure.sh" >"$scratch/run-path.log" 2>&1 ||
  { cat "$scratch/run-path.log" >&2; fail "the run path's configure failed where the tests' packages are missing"; }
(($(optional_targets) == 0)) || fail "the run path's configure took up tests or benchmarks whose frameworks are missing"
program_commands >"$scratch/run-path.commands"

if sandboxed "$copy/scripts/configure.sh" --tests >"$scratch/tests-missing.log" 2>&1; then
  fail "asked for the tests, the configure went on without their frameworks"
fi
grep -q 'scripts/install-deps.sh --tests' "$scratch/tests-missing.log" ||
  { cat "$scratch/tests-missing.log" >&2; fail "the configure that asked for the tests does not say how to install them"; }

"$copy/scripts/configure.sh" --tests >"$scratch/test-path.log" 2>&1 ||
  { cat "$scratch/test-path.log" >&2; fail "the test path's configure failed"; }
(($(optional_targets) > 0)) || fail "the test path's configure left out the tests and the benchmarks"
program_commands | diff "$scratch/run-path.commands" - >&2 ||
  fail "the test path's configure builds the program otherwise than the run path's (< run path, > test path)"

"$copy/scripts/configure.sh" >"$scratch/run-path-again.log" 2>&1 ||
  { cat "$scratch/run-path-again.log" >&2; fail "the run path's configure after the test path's failed"; }
(($(optional_targets) > 0)) || fail "the run path's configure dropped the tests, whose frameworks are there"
program_commands | diff "$scratch/run-path.commands" - >&2 ||
  fail "the run path's configure after the test path's builds the program otherwise (< before, > after)"
echo "without $hidden_folders folders and $((${#hidden[@]} / 2 - hidden_folders)) files of" \
  "${packages[*]}: the run path configures; the test path gains the tests, building the program alike"
