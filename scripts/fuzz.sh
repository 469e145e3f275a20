#!/usr/bin/env bash
# The fuzz targets of fuzz/ (libFuzzer, clang, address and undefined-behaviour sanitizers),
# built into build-fuzz/ with warnings as errors.
#
#   scripts/fuzz.sh TARGET MINUTES [libFuzzer options]   a campaign: new inputs go to
#       build-fuzz/corpus/TARGET, failures to build-fuzz/failures/TARGET/; copy each
#       failure into fuzz/corpus/TARGET/ once it is mended
#   scripts/fuzz.sh --regression   every target over its committed corpus once (./test.sh);
#       says so and succeeds when clang or its fuzzing runtime is missing
#   scripts/fuzz.sh --list         the targets
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
targets() {
    for folder in fuzz/corpus/*/; do
        basename "$folder"
    done
}

# clang alone is not enough: libFuzzer and the sanitizer runtimes come in a package of their own.
can_build_fuzzers() {
    command -v clang++ >/dev/null || return 1
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null
}

build_targets() {
    local compilers=()
    [[ -f $build/build.ninja ]] || compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    # Warnings are errors here as in build/; configured every time, so that a build-fuzz/
    # made before takes that up too.
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" -DOMBREL_FUZZ=ON \
        -DOMBREL_WERROR=ON -DOMBREL_BUILD_TESTS=OFF -DOMBREL_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target ombrel_fuzz_targets
}

# A slow input is a finding too; libFuzzer's own limit is twenty minutes.
common_options=(-timeout=30 -rss_limit_mb=2048)

case "${1:-}" in
--list)
    targets
    ;;
--regression)
    if ! can_build_fuzzers; then
        echo "fuzz: clang++ with libFuzzer and the sanitizers not found, the fuzz targets' regression run is skipped"
        exit 0
    fi
    build_targets
    for target in $(targets); do
        inputs=(fuzz/corpus/"$target"/*)
        echo "fuzz: $target over ${#inputs[@]} inputs"
        # Given files instead of a folder, libFuzzer runs each once and does not mutate.
        "$build/fuzz/fuzz_$target" "${common_options[@]}" "${inputs[@]}" >"$build/regression-$target.log" 2>&1 || {
            tail -n 40 "$build/regression-$target.log" >&2
            echo "fuzz: $target failed on its corpus (log: $build/regression-$target.log)" >&2
            exit 1
        }
    done
    ;;
'' | -*)
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
*)
    target=$1
    minutes=${2:?"how many minutes?"}
    shift 2
    [[ -d fuzz/corpus/$target ]] || { echo "fuzz: no target $target (fuzz/corpus/$target)" >&2; exit 2; }
    build_targets
    mkdir -p "$build/corpus/$target" "$build/failures/$target"
    # The committed corpus only seeds the campaign; what it finds stays in build-fuzz.
    exec nice -n 10 "$build/fuzz/fuzz_$target" "${common_options[@]}" -max_total_time=$((minutes * 60)) \
        -artifact_prefix="$build/failures/$target/" -print_final_stats=1 "$@" \
        "$build/corpus/$target" "fuzz/corpus/$target"
    ;;
esac
