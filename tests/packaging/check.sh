# Sourced by the packaging tests: each check prints ok or FAIL and the
# failures are counted, so one run reports every broken expectation.
failures=0
# A program the test cannot do without (scripts/install-deps.sh installs it):
# when it is missing, stop at once and name the Debian package that brings it.
require() { # program (a path or a name on PATH), Debian package
  command -v "$1" >/dev/null 2>&1 || { echo "FAIL $1 is missing: install the Debian package $2"; exit 1; }
}
check() { # description, then a command that must succeed
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
