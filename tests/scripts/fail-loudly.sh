# Sourced first by the tests' scripts (it runs nothing else): a command that fails under
# `set -e` ends the script with a line that names the script, the line and the command,
# instead of ending it in silence. Functions report too (errtrace); a command substitution
# does not (it may fail by design), the command that uses it does.
set -eEuo pipefail
# (One line: a line break inside the trap would count in $LINENO.)
trap 'fail_loudly=($? "$LINENO"); [[ $BASHPID != "$$" ]] || echo "FAIL: $(basename "$0") line ${fail_loudly[1]}: \"$BASH_COMMAND\" ended with status ${fail_loudly[0]}" >&2' ERR
