#!/usr/bin/env bash
# Checks the folder layers, installs what is missing, builds with warnings as errors and
# runs every test, the fuzz targets' corpora among them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/check-layers.sh
scripts/install-deps.sh --tests
scripts/build.sh --tests
source scripts/ctest-lib.sh
ctest_environment

# A test that fails is run once more before it fails the run: on a saturated machine the
# offscreen platform now and then hands a key to a window a moment before it is active
# again. One that fails twice is a fault. A test that needed its second try is named at the
# end of the output, so that a flaky test is seen and mended instead of hidden.
first_try=0
run_ctest --output-on-failure -j"$(nproc)" --timeout 600 || first_try=$?
retried=()
failed_twice=()
if ((first_try != 0)); then
  mapfile -t retried < <(last_failed_ctests)
  if ((${#retried[@]} == 0)); then
    echo "CTest failed (status $first_try) without naming a failed test." >&2
    exit "$first_try"
  fi
  echo "Trying once more: ${retried[*]}"
  second_try=0
  rerun_failed_ctests --output-on-failure --timeout 600 || second_try=$?
  if ((second_try != 0)); then
    mapfile -t failed_twice < <(last_failed_ctests)
    if ((${#failed_twice[@]} == 0)); then
      echo "CTest failed (status $second_try) at the second try without naming a failed test." >&2
      exit "$second_try"
    fi
  fi
fi
report_second_tries() {
  local name
  for name in "${retried[@]}"; do
    if [[ " ${failed_twice[*]} " != *" $name "* ]]; then
      echo "Passed only at its second try (flaky: find the cause): $name"
    fi
  done
  for name in "${failed_twice[@]}"; do
    echo "Failed both tries: $name" >&2
  done
}
trap 'report_second_tries; remove_ctest_runtime_folder' EXIT
if ((${#failed_twice[@]} > 0)); then
  exit 1
fi

# Each fuzz target once over its committed corpus (when clang is here): seconds, not a campaign.
scripts/fuzz.sh --regression
