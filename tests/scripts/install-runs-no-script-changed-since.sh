#!/usr/bin/env bash
# Usage: install-runs-no-script-changed-since.sh SOURCE-FOLDER
# Root runs scripts/install.sh in a checkout of another user's (65534), who changes its scripts
# while their build runs: install.sh itself (a line added to its end), and the script root runs
# after the build to copy what that user staged. Root runs what the checkout held when it
# started, from a folder of its own that it removes again, and nothing that user wrote since:
# before, bash read the rest of install.sh as it came to it, and root ran the stage's script from
# the checkout, both as changed, as root. Stand-ins play the checkout's other scripts.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
if (($(id -u) != 0)) || ! getent passwd 65534 >/dev/null; then
  echo "skipped: needs root and the user 65534, whose checkout root installs from" && exit 77
fi
source "$(dirname "$0")/scratch-folder.sh"
# The owner reaches the checkout; what root notes lies beside it.
chmod 755 "$scratch"
checkout="$scratch/checkout"
notes="$scratch"
mkdir -p "$checkout/scripts" "$checkout/cmake" "$checkout/build"
cp "$source/scripts/install.sh" "$source/scripts/stoppable-step.sh" "$checkout/scripts/"
cp "$source/cmake/InstallPlaceCheck.cmake" "$checkout/cmake/"
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$1"
  chmod 755 "$1"
}
stand_in "$checkout/scripts/install-deps.sh" "true"
# The stage's script as root finds it: it notes who ran which of it, and from where.
stage() {
  printf 'echo "stage as $(id -u): %s" >>"%s/ran"; echo "$0" >"%s/from"\n' "$1" "$notes" "$notes"
}
stand_in "$checkout/scripts/install-owners-stage.sh" "$(stage "as it was")"
# The owner's build changes the scripts in place, as the owner may at any moment.
stand_in "$checkout/scripts/build.sh" "printf '%s\n' '$(stage "as the owner changed it")' >'$checkout/scripts/install-owners-stage.sh'
printf '%s\n' 'echo \"install.sh as \$(id -u): as the owner changed it\" >>\"$notes/ran\"' >>'$checkout/scripts/install.sh'"
chown -R 65534:65534 "$checkout"

status=0
output=$(cd "$scratch" && "$checkout/scripts/install.sh" --prefix "$scratch/prefix" 2>&1) || status=$?
((status == 0)) || fail "the install ended with status $status: $output"
ran=$(cat "$notes/ran")
[[ "$ran" == "stage as 0: as it was" ]] || fail "$(printf 'root ran\n%s\nafter the owner changed the scripts' "$ran")"
from=$(cat "$notes/from")
[[ "$from" != "$checkout"/* ]] || fail "root ran the stage's script from the checkout: $from"
[[ ! -e "$from" ]] || fail "root left its copy of the scripts at $from"
[[ "$(tail -n 1 "$checkout/scripts/install.sh")" == *"as the owner changed it"* ]] ||
  fail "the owner's build did not change install.sh"
echo "root ran the scripts as they were when it started"
