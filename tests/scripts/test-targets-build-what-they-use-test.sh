#!/usr/bin/env bash
# Usage: tests/scripts/test-targets-build-what-they-use-test.sh BUILD_DIR
# Shows that building a test program alone also builds every built file its tests use: the
# programs whose paths it is compiled with (a tool it runs, the program it starts), and for
# the uninstaller's tests, which install this very build, every built file the install
# copies or runs. A test program that misses one passes in a full build and fails when
# built alone, as in a fresh build folder. Needs a Ninja build folder.
source "$(dirname "$0")/fail-loudly.sh"
cd "$1"
[[ -f build.ninja ]] || { echo "$1 is not a Ninja build folder" >&2; exit 1; }
build=$(pwd -P)

# Every file the build makes, relative to the build folder.
outputs=$(ninja -t targets all | sed 's/: [^:]*$//' | sort -u)
is_output() { grep -qxF "$1" <<<"$outputs"; }

# What each phony target of the build stands for, as "target<TAB>input" lines.
phony_inputs=$(awk '
    /^build .*: phony/ {
        line = substr($0, 7)
        gsub(/\$ /, "\001", line)
        split(line, sides, ": phony")
        count = split(sides[2], names, /[ |]+/)
        for (i = 1; i <= count; i++)
            if (names[i] != "") {
                out = sides[1]; name = names[i]
                gsub(/\001/, " ", out); gsub(/\001/, " ", name)
                print out "\t" name
            }
    }' build.ninja)

# Every file target depends on, however indirectly, order-only ones among them. Ninja
# leaves out what only phony targets (custom targets) name, so those are added here.
inputs_of() {
    ninja -t inputs "$1" | sed "s/^'\(.*\)'$/\1/" |
        awk -F'\t' 'NR == FNR { stands[$1] = stands[$1] "\t" $2; next }
            { queue[++last] = $0 }
            END {
                for (next_one = 1; next_one <= last; next_one++) {
                    name = queue[next_one]
                    if (name in seen) continue
                    seen[name] = 1
                    print name
                    count = split(stands[name], more, "\t")
                    for (i = 1; i <= count; i++)
                        if (more[i] != "") queue[++last] = more[i]
                }
            }' <(printf '%s\n' "$phony_inputs") - | sort -u
}

failures=0
declare -A inputs
expect_built_with() {
    local target=$1 file=$2 why=$3
    [[ -n "${inputs[$target]:-}" ]] || inputs[$target]=$(inputs_of "$target")
    if ! grep -qxF "$file" <<<"${inputs[$target]}"; then
        echo "$target uses $file ($why) but building it alone does not build that" >&2
        failures=$((failures + 1))
    fi
}

# Quoted paths inside the build folder in the compile definitions of each test program.
while read -r target file; do
    is_output "$file" && expect_built_with "$target" "$file" "compiled in"
done < <(awk -v build="$build/" '
    / CXX_COMPILER__test_/ { target = $0; sub(/.* CXX_COMPILER__/, "", target); sub(/_[A-Za-z]+ .*/, "", target) }
    /^  DEFINES = / && target != "" {
        line = $0
        while (match(line, /=\\"[^"\\]*\\"/)) {
            path = substr(line, RSTART + 3, RLENGTH - 5)
            line = substr(line, RSTART + RLENGTH)
            if (index(path, build) == 1) print target, substr(path, length(build) + 1)
        }
        target = ""
    }' build.ninja | sort -u)

# What the install copies or runs from the build folder, for the uninstaller's tests.
while IFS= read -r file; do
    is_output "$file" && expect_built_with test_uninstaller "$file" "installed"
done < <(find . -name cmake_install.cmake -exec grep -ohE "\"$build/[^\"]+\"" {} + |
    sed -e 's/^"//' -e 's/"$//' -e "s|^$build/||" | sort -u)

if ((failures > 0)); then
    echo "$failures built file(s) missing from a test program's dependencies" >&2
    exit 1
fi
echo "every test program builds what its tests use"
