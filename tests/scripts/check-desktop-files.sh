#!/usr/bin/env bash
# Usage: check-desktop-files.sh SOURCE-FOLDER
# The launcher, the AppStream description and the manual pages, checked as a distribution
# checks them: each tool's complaint fails the test.
source "$(dirname "$0")/fail-loudly.sh"
cd "$1"
status=0
desktop-file-validate resources/desktop/ombrel.desktop || status=1
appstreamcli validate --no-net resources/desktop/*.metainfo.xml || status=1
# The AppStream file names the launcher and the program the install puts in place.
grep -q '<launchable type="desktop-id">ombrel.desktop</launchable>' resources/desktop/*.metainfo.xml || {
  echo "the AppStream file does not name ombrel.desktop" >&2
  status=1
}
for page in resources/man/*.1; do
  # man names any markup it cannot render on standard error.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || status=1
  if [[ -n "$warnings" ]]; then
    echo "$page: $warnings" >&2
    status=1
  fi
done
exit "$status"
