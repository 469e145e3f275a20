#!/usr/bin/env bash
# Usage: install-prefix-rights.sh SOURCE-FOLDER
# scripts/install.sh into a prefix its user may not write says so before it installs or
# builds anything, with the command that installs as root; pasted into a shell where it was
# said, that command runs install.sh through sudo with the same arguments. And run as root
# (as sudo runs it) in a checkout of another user's, it installs the packages as root but
# builds and stages the install as the checkout's owner, whose build folder stays theirs.
# Stand-ins play the checkout's other scripts, cmake and sudo, which note who ran them and
# how; nothing is built or installed.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"
# Another user must be able to reach the checkout, and a third folder must be closed to them.
chmod 755 "$scratch"

checkout="$scratch/check out"
mkdir -p "$checkout/scripts" "$checkout/cmake" "$checkout/build" "$scratch/bin" "$scratch/start" "$scratch/locked"
cp "$source/scripts/install.sh" "$source/scripts/install-owners-stage.sh" "$source/scripts/stoppable-step.sh" \
  "$checkout/scripts/"
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$1"
  chmod 755 "$1"
}
notes="$scratch/notes"
mkdir -m 777 "$notes"
for script in install-deps.sh build.sh; do
  stand_in "$checkout/scripts/$script" "echo \"$script \$(id -u) \$*\" >>'$notes/runs'"
done
# The owner's install runs in the build folder as root's copy of the scripts leads to it.
stand_in "$scratch/bin/cmake" "echo \"cmake \$(id -u) \$1 \$(realpath \"\$2\") \${*:3}\" >>'$notes/runs'; echo installed >'$checkout/build/install_manifest.txt'"
stand_in "$scratch/bin/sudo" "printf '%s\\0' \"\$(pwd -P)\" \"\$@\" >'$notes/sudo'"
chmod 555 "$scratch/locked"

# As a user who may not write the prefix: as nobody where this runs as root, who may write
# anywhere.
as_user=()
if (($(id -u) == 0)); then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
status=0
message=$(cd "$scratch/start" && PATH="$scratch/bin:$PATH" "${as_user[@]}" \
  "../check out/scripts/install.sh" --prefix "$scratch/locked/pre fix" --keep-debug-information 2>&1) || status=$?
echo "$message"
((status == 1)) || fail "install.sh into a prefix it may not write ended with $status"
[[ ! -e "$notes/runs" ]] || fail "install.sh went on to run $(cat "$notes/runs")"
[[ "$message" == *"may not write into $scratch/locked, so nothing was installed"* ]] ||
  fail "install.sh does not say which folder it may not write"
[[ "$message" != *"administrative privileges"* ]] || fail "install.sh left it to CMake to say"
marker="run it through sudo: "
[[ "$message" == *"$marker"* ]] || fail "install.sh names no command that installs through sudo"
(cd "$scratch/start" && PATH="$scratch/bin:$PATH" bash -c "${message##*"$marker"}") ||
  fail "the command it names failed"
mapfile -d '' pasted <"$notes/sudo"
expected=("$(cd "$scratch/start" && pwd -P)" "../check out/scripts/install.sh" --prefix "$scratch/locked/pre fix"
  --keep-debug-information)
[[ "${pasted[*]}" == "${expected[*]}" && ${#pasted[@]} -eq ${#expected[@]} ]] ||
  fail "the pasted command ran sudo in '${pasted[0]}' with '${pasted[*]:1}', not '${expected[*]:1}'"

if (($(id -u) != 0)); then
  echo "the install as root in another user's checkout is left out: it needs root"
  exit 0
fi
chown -R 65534:65534 "$checkout"
# Each stand-in notes its run, whoever it runs as.
install -m 666 /dev/null "$notes/runs"
PATH="$scratch/bin:$PATH" "$checkout/scripts/install.sh" --prefix "$scratch/prefix"
runs=$(cat "$notes/runs")
expected_runs="install-deps.sh 0 
build.sh 65534 --target ombrel_installable
cmake 65534 --install $checkout/build --strip --prefix $scratch/prefix"
[[ "$runs" == "$expected_runs" ]] || fail "$(printf 'run as root in a checkout of user 65534, install.sh ran\n%s\nnot\n%s' "$runs" "$expected_runs")"
[[ "$(stat -c %u:%g "$checkout/build/install_manifest.txt")" == 65534:65534 ]] ||
  fail "the install left a file of root's in the owner's build folder"
echo "installed as root, built as the checkout's owner"
