# Shared by test.sh and scripts/soak-tests.sh (source it; it runs nothing by itself): runs
# CTest over build/ as the tests expect and tells which tests failed.

# Widgets on the offscreen platform, and a runtime folder of the run's own, so that no
# test meets another session's single-instance key or sockets; it goes as the script ends
# (a script that sets an EXIT trap of its own calls remove_ctest_runtime_folder there).
# Nothing of the desktop session the run was started from: its variables have Qt load that
# desktop's theme, style and input method plug-ins, and a test must not depend on them.
ctest_environment() {
  unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION QT_QPA_PLATFORMTHEME \
    QT_STYLE_OVERRIDE QT_IM_MODULE GTK_IM_MODULE XMODIFIERS
  export QT_QPA_PLATFORM=offscreen
  XDG_RUNTIME_DIR=$(mktemp -d)
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
  trap remove_ctest_runtime_folder EXIT
}

remove_ctest_runtime_folder() {
  rm -rf "$XDG_RUNTIME_DIR"
}

# Runs CTest over build/ with these arguments. CTest keeps the list of failed tests of the
# last run that had failures, even after a later run without: it goes first.
run_ctest() {
  rm -f "$ctest_build/Testing/Temporary/LastTestsFailed.log"
  (cd "$ctest_build" && ctest "$@")
}

# Runs again, with these arguments, the tests that failed in the last run.
rerun_failed_ctests() {
  (cd "$ctest_build" && ctest --rerun-failed "$@")
}

# The names of the tests that failed in the last run, one a line.
last_failed_ctests() {
  local log="$ctest_build/Testing/Temporary/LastTestsFailed.log"
  if [[ -f "$log" ]]; then
    sed -n 's/^[0-9]*://p' "$log"
  fi
}

ctest_build=${ctest_build:-build}
