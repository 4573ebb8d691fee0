# Sourced by the packaging tests: each check prints ok or FAIL and the
# failures are counted, so one run reports every broken expectation.
failures=0
check() { # description, then a command that must succeed
  local what="$1"; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
