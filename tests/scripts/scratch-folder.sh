# Sourced by the tests' scripts (it runs nothing else): $scratch, a folder of the script's
# own that goes when the script ends; fail MESSAGE, which ends the script failed; and
# copy_checkout SOURCE DESTINATION, a copy of a git checkout's files.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Copies the files of the git checkout SOURCE, committed or new, never the ignored ones
# such as build folders, into the folder DESTINATION (made when missing); further
# arguments go to the tar that writes them (--touch: the files carry the time of the
# copy). Ends the script as skipped (77) where SOURCE is no git checkout, and failed where
# git, which ./test.sh installs, is missing.
copy_checkout() {
  local source=$1 destination=$2
  shift 2
  if ! command -v git >/dev/null; then
    fail "git is not installed (scripts/install-deps.sh --tests installs it); the copy takes the files git lists"
  fi
  if ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    echo "skipped: $source is not a git checkout, whose files the copy takes"
    exit 77
  fi
  mkdir -p "$destination"
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$destination" "$@" -xf -
}
