#!/usr/bin/env bash
# Usage: install-prefix-words.sh SOURCE-FOLDER
# scripts/install.sh judges the prefix as cmake --install takes it, before it installs or
# builds anything, and says what is wrong in its own words: a prefix that reads as an option
# is refused with the way to name such a folder, not with a tool's complaint; a name ending in
# a character that cmake --install keeps (U+3000, whatever the language) is installed into,
# one ending in a blank it drops is refused; and where the prefix lies on a file system
# mounted read-only, that is said, not that root should install it (root may write nowhere
# there either). A relative prefix is made whole, as cmake --install takes no other. Stand-ins play the checkout's other scripts and cmake, which note how they
# were run; nothing is built or installed.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"

checkout="$scratch/checkout"
mkdir -p "$checkout/scripts" "$checkout/build" "$scratch/bin" "$scratch/start" "$scratch/read-only"
cp "$source/scripts/install.sh" "$source/scripts/install-owners-stage.sh" "$source/scripts/stoppable-step.sh" \
  "$checkout/scripts/"
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$1"
  chmod 755 "$1"
}
runs="$scratch/runs"
stand_in "$checkout/scripts/install-deps.sh" true
stand_in "$checkout/scripts/build.sh" true
stand_in "$scratch/bin/cmake" "printf '%s\\n' \"\$*\" >>'$runs'"

# Each case: its name, the language, the prefix argument, the status expected, and the words
# said (for an install, those cmake --install was run with).
# Its UTF-8 bytes: bash spells \u3000 out as six characters where the test's own language
# is not UTF-8 (root's on a bare system).
ideographic=$'\xe3\x80\x80'
cases=(
  "a prefix that reads as an option|C.UTF-8|--prefix|-x|1|the prefix '-x' starts with '-'"
  "a prefix that reads as an option, given with =|C.UTF-8|--prefix=-x||1|the prefix '-x' starts with '-'"
  "a prefix ending in U+3000, in a UTF-8 language|C.UTF-8|--prefix|$scratch/pre$ideographic|0|--install $checkout/build --strip --prefix $scratch/pre$ideographic"
  "a prefix ending in U+3000, in the C language|C|--prefix|$scratch/pre$ideographic|0|--install $checkout/build --strip --prefix $scratch/pre$ideographic"
  "a prefix ending in a space, which cmake --install drops|C.UTF-8|--prefix|$scratch/pre |1|ends with a blank"
  "a relative prefix, made whole as cmake --install wants it|C.UTF-8|--prefix|rel/pre|0|--install $checkout/build --strip --prefix $scratch/start/rel/pre"
  "a folder named from here that starts with '-'|C.UTF-8|--prefix=./-x||0|--install $checkout/build --strip --prefix $scratch/start/-x"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name language option value expected words <<<"$row"
  arguments=("$option")
  [[ -z "$value" ]] || arguments+=("$value")
  rm -f "$runs"
  status=0
  output=$(cd "$scratch/start" && PATH="$scratch/bin:$PATH" LC_ALL=$language \
    "$checkout/scripts/install.sh" "${arguments[@]}" 2>&1) || status=$?
  ((status == expected)) || fail "$name: install.sh ended with $status, not $expected: $output"
  if ((expected == 0)); then
    [[ "$(cat "$runs")" == "$words" ]] || fail "$name: cmake was run with '$(cat "$runs")', not '$words'"
  else
    [[ "$output" == *"$words"* ]] || fail "$name: install.sh does not say \"$words\": $output"
    [[ "$output" == "install.sh: Ombrel was not installed"* ]] || fail "$name: something else was said first: $output"
    [[ ! -e "$runs" ]] || fail "$name: install.sh went on to run cmake $(cat "$runs")"
  fi
  echo "$name: as meant"
done

# A prefix on a file system mounted read-only, in a mount namespace of this test's own.
if (($(id -u) != 0)) || ! unshare --mount true 2>/dev/null; then
  echo "the read-only file system is left out: mounting one needs root"
  exit 0
fi
rm -f "$runs"
status=0
output=$(cd "$scratch/start" && PATH="$scratch/bin:$PATH" unshare --mount -- bash -c '
  mount --make-rprivate / && mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
  mount "$scratch/read-only" "$checkout/scripts/install.sh" --prefix "$scratch/read-only/prefix" 2>&1) || status=$?
((status == 1)) || fail "the install onto a read-only file system ended with $status: $output"
[[ "$output" == *"'$scratch/read-only' lies on a file system mounted read-only"* ]] ||
  fail "the install does not say that the file system is read-only: $output"
[[ "$output" != *"as root"* && "$output" != *sudo* ]] || fail "root is told to install as root: $output"
[[ ! -e "$runs" ]] || fail "install.sh went on to run cmake $(cat "$runs")"
echo "a read-only file system: said"
