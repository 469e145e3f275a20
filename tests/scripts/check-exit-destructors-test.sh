#!/usr/bin/env bash
# Usage: tests/scripts/check-exit-destructors-test.sh SOURCE_ROOT OBJECT...
# Shows that scripts/check-exit-destructors.sh fails, and names the source, for each kind
# of object destroyed as the program ends, whatever else the object holds, and passes what
# outlives the program's end: literals, objects made with new, a thread's own, and the
# standard streams' guard. The objects are those compiled from exit-destructor-cases/.
source "$(dirname "$0")/fail-loudly.sh"
root=$1
shift
check="$root/scripts/check-exit-destructors.sh"
output=$(mktemp "${TMPDIR:-/tmp}/check-exit-destructors-test.XXXXXX")
trap 'rm -f "$output"' EXIT

# case (its source's name) | whether the check fails it
cases=(
    "NamespaceObject|fails"
    "FunctionStatic|fails"
    "StaticArray|fails"
    "StreamsAndStatic|fails"
    "StreamsAlone|passes"
    "KeptToTheEnd|passes"
)

# The object compiled from NAME.cpp among the others given.
object_of() {
    local name=$1 object
    shift
    for object in "$@"; do
        if [[ $object == */$name.cpp.o ]]; then
            echo "$object"
        fi
    done
}

failures=0
for row in "${cases[@]}"; do
    name=${row%%|*}
    expected=${row#*|}
    object=$(object_of "$name" "$@")
    if [[ -z $object ]]; then
        echo "$name: no object compiled from $name.cpp among the arguments" >&2
        failures=$((failures + 1))
        continue
    fi
    status=0
    "$check" "$object" 2>"$output" || status=$?
    if [[ $expected == fails ]] && { ((status != 1)) || ! grep -qF "$name.cpp:" "$output"; }; then
        echo "$name: the check should fail it and name $name.cpp, but ended with $status:" >&2
        cat "$output" >&2
        failures=$((failures + 1))
    elif [[ $expected == passes ]] && ((status != 0)); then
        echo "$name: the check should pass it, but ended with $status:" >&2
        cat "$output" >&2
        failures=$((failures + 1))
    fi
done

# An object it cannot read fails the check instead of passing unread.
if "$check" "$root/README.md" 2>"$output"; then
    echo "a file that is no object passed the check" >&2
    failures=$((failures + 1))
fi
exit $((failures > 0))
