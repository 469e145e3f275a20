#!/usr/bin/env bash
# Usage: architecture-names-every-benchmark.sh SOURCE-FOLDER
# docs/architecture.md, to which the README sends a reader for the benchmark programs, names
# every one the build makes: bench_<name> for each bench/<name>.cpp and bench/tools/<name>.cpp.
source "$(dirname "$0")/fail-loudly.sh"
source=$(cd "$1" && pwd)
missing=()
for program in "$source"/bench/*.cpp "$source"/bench/tools/*.cpp; do
  name=bench_$(basename "$program" .cpp)
  grep -qE "\`$name[\` ]" "$source/docs/architecture.md" || missing+=("$name")
done
if ((${#missing[@]} > 0)); then
  echo "FAIL: docs/architecture.md does not name the benchmark programs ${missing[*]}" >&2
  exit 1
fi
echo "docs/architecture.md names every benchmark program"
