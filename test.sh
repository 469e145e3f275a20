#!/usr/bin/env bash
# Checks the folder layers, installs what is missing, builds with warnings as errors and
# runs every test, the fuzz targets' corpora among them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/check-layers.sh
scripts/install-deps.sh
scripts/build.sh -DOMBREL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
# A test that fails is run once more before it fails the run: on a saturated machine the
# offscreen platform now and then hands a key to a window a moment before it is active again.
# One that fails twice is a fault.
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:2)
# Each fuzz target once over its committed corpus (when clang is here): seconds, not a campaign.
scripts/fuzz.sh --regression
