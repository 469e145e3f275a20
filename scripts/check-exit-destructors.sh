#!/usr/bin/env bash
# Usage: scripts/check-exit-destructors.sh OBJECT...
# Fails, naming each source, when a compiled object leaves something of its own to be
# destroyed as the program ends: a static with a destructor, at namespace or function scope.
# The engine is checked so (a test of the suite): work on other threads may still run while
# the program ends, in any program that links the engine, and whatever was destroyed before
# the end's wait for it would be used after it went. Its constants are literals instead
# (constexpr data, QByteArrayLiteral, QStringLiteral), and what is made once is made with new
# and never destroyed. Seen in the objects' relocations, so whatever the compiler: each such
# object is handed to __cxa_atexit. The standard streams' guard, which <iostream> leaves in
# every object that includes it, is let pass: it flushes the streams and destroys nothing.
set -euo pipefail
if (($# == 0)); then
    echo "usage: $0 OBJECT..." >&2
    exit 2
fi

# The objects that hand anything over: most hand nothing, and their relocations (the
# debugging data's among them) are not read. nm fails, and so stops the check, for a file
# that is no object.
undefined=$(nm -A --undefined-only "$@")
mapfile -t handing < <(awk '/ U __cxa_atexit$/ { sub(/: *U __cxa_atexit$/, ""); print }' <<<"$undefined")

failures=0
for object in "${handing[@]}"; do
    # Each object handed over, and each guard of the standard streams, is a relocation
    # against the function or the guard's destructor: "__cxa_atexit-0x0000000000000004".
    counts=$(objdump --reloc "$object" | awk '
        $3 ~ /^__cxa_atexit([-+]|$)/ { registered++ }
        $3 ~ /^_ZNSt8ios_base4InitD1Ev([-+]|$)/ { streams++ }
        END { print registered + 0, streams + 0 }')
    read -r registered streams <<<"$counts"
    if ((registered > streams)); then
        # Named by its source: CMake keeps the source's path below the target's folder.
        source=${object#*.dir/}
        source=${source#./}
        echo "${source%.o}: $((registered - streams)) object(s) destroyed as the program ends;" \
            "make a constant a literal (constexpr, QByteArrayLiteral), and what is made once with new" >&2
        failures=$((failures + 1))
    fi
done
if ((failures > 0)); then
    echo "$failures source(s) leave objects to be destroyed while work on other threads may still use them" >&2
    exit 1
fi
