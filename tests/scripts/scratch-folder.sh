# Sourced by the tests' scripts (it runs nothing else): $scratch, a folder of the script's
# own that goes when the script ends, and fail MESSAGE, which ends the script failed.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
