#!/usr/bin/env bash
# Usage: no-sudo-message.sh SOURCE-FOLDER
# Where the user is not root and sudo is not installed, scripts/install-deps.sh (which
# ./run.sh and ./test.sh run first) says first that it cannot, and names the command for
# root to run. That command, pasted into a shell as root would paste it, runs apt-get exactly
# as install-deps.sh itself runs it as root: the same packages (those missing),
# --no-install-recommends, the list updated first.
# Stand-ins play dpkg (some packages installed), id (the user, then root) and apt-get (which
# notes how it was run); nothing is installed, and no sudo is on PATH.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
source "$(dirname "$0")/scratch-folder.sh"

bin="$scratch/bin"
mkdir -p "$bin"
# Only the tools the script uses, so that no sudo of this machine's is found.
for tool in bash sed sort basename cat; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
# cmake and curl are installed; every other package is missing.
stand_in dpkg-query 'case "${*: -1}" in cmake | curl) printf "install ok installed" ;; *) exit 1 ;; esac'
stand_in id '[[ "$1" == -u ]] && cat "'"$scratch"'/uid"'
stand_in apt-get 'printf "%s\n" "$*" >>"'"$scratch"'/apt-get.log"'

for options in "" "--virtual-display" "--tests"; do
  # shellcheck disable=SC2086 # the options are words
  expected=$(bash "$source/scripts/install-deps.sh" --print $options | grep -vxE 'cmake|curl' | tr '\n' ' ')

  echo 1000 >"$scratch/uid"
  status=0
  # shellcheck disable=SC2086
  message=$(PATH=$bin bash "$source/scripts/install-deps.sh" $options 2>&1) || status=$?
  ((status == 1)) || fail "install-deps.sh $options without sudo ended with $status: $message"
  [[ ! -e "$scratch/apt-get.log" ]] || fail "install-deps.sh $options without sudo ran apt-get"
  marker="install them as root first: "
  [[ "$message" == *"$marker"* ]] || fail "install-deps.sh $options names no command for root: $message"
  # It cannot install, and says that first: nothing before it reads as if it were installing.
  [[ "$message" == "install-deps.sh: installing packages needs root"* ]] ||
    fail "install-deps.sh $options without sudo says something else before that it cannot install: $message"
  command=${message##*"$marker"}
  echo "no sudo, $options: $command"

  PATH=$bin bash -c "$command" || fail "the command for root failed: $command"
  pasted=$(cat "$scratch/apt-get.log")
  rm "$scratch/apt-get.log"
  echo 0 >"$scratch/uid"
  # shellcheck disable=SC2086
  PATH=$bin bash "$source/scripts/install-deps.sh" $options >/dev/null
  own=$(cat "$scratch/apt-get.log")
  rm "$scratch/apt-get.log"

  [[ "$pasted" == "$own" ]] ||
    fail "$(printf 'install-deps.sh %s runs apt-get as\n%s\nbut its message for root runs it as\n%s' "$options" "$own" "$pasted")"
  installing=$(sed -n 's/^install -y --no-install-recommends //p' <<<"$own" | tr ' ' '\n' | LC_ALL=C sort -u | tr '\n' ' ')
  [[ "$installing" == "$expected" ]] || fail "install-deps.sh $options installs '$installing', not the missing '$expected'"
done
echo "the message for root runs what install-deps.sh runs"
