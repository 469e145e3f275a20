#!/usr/bin/env bash
# Checks the folder layers, installs what is missing, builds with warnings as errors and
# runs every test, the fuzz targets' corpora among them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/check-layers.sh
scripts/install-deps.sh
scripts/build.sh -DOMBREL_WERROR=ON
source scripts/ctest-lib.sh
ctest_environment

# A test that fails is run once more before it fails the run: on a saturated machine the
# offscreen platform now and then hands a key to a window a moment before it is active
# again. One that fails twice is a fault. A test that needed its second try is named at the
# end of the output, so that a flaky test is seen and mended instead of hidden.
first_try=0
run_ctest --output-on-failure -j"$(nproc)" --timeout 600 || first_try=$?
second_try=()
if ((first_try != 0)); then
  mapfile -t second_try < <(last_failed_ctests)
  if ((${#second_try[@]} == 0)); then
    echo "CTest failed (status $first_try) without naming a failed test." >&2
    exit "$first_try"
  fi
  echo "Trying once more: ${second_try[*]}"
  if ! rerun_failed_ctests --output-on-failure --timeout 600; then
    echo "Failed twice:" >&2
    last_failed_ctests | sed 's/^/  /' >&2
    exit 1
  fi
fi
report_second_tries() {
  if ((${#second_try[@]} > 0)); then
    echo "Passed only at the second try (flaky: find the cause):"
    printf '  %s\n' "${second_try[@]}"
  fi
}
trap report_second_tries EXIT

# Each fuzz target once over its committed corpus (when clang is here): seconds, not a campaign.
scripts/fuzz.sh --regression
