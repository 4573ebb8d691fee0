#!/usr/bin/env bash
# Runs the built kelnvpn-ctl as a shell would: exit codes, standard input,
# and the rejection sentence alone on standard error.
set -uo pipefail
ctl="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
expect() { # expect CODE DESCRIPTION -- command...
  local want="$1" what="$2"; shift 3
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$want" ]; then echo "FAIL $what: exit $got, wanted $want"; cat "$work/err"; fail=1; fi
}

expect 0 "help" -- "$ctl" --help
grep -q "connect-line" "$work/out" || { echo "FAIL help lacks connect-line"; fail=1; }
expect 2 "no command" -- "$ctl"
expect 2 "unknown command" -- "$ctl" bogus
printf 'vless://b831381d-6324-4d53-ad4f-8cda48b30811@h.example.com:443?type=ws#Home\n' >"$work/link"
expect 0 "profile from a file" -- "$ctl" profile "$work/link"
grep -qx "name: Home" "$work/out" || { echo "FAIL profile name"; fail=1; }
expect 0 "profile from standard input" -- sh -c "\"$ctl\" profile - <\"$work/link\""
expect 1 "rejected link" -- sh -c "printf 'trojan://x' | \"$ctl\" profile"
printf 'Протокол trojan пока не поддерживается. Доступны WireGuard (.conf) и VLESS (vless://).\n' >"$work/want"
cmp -s "$work/err" "$work/want" || { echo "FAIL rejection text"; cat "$work/err"; fail=1; }
KELN_RULES_DIR="$work" expect 0 "document" -- "$ctl" document "$work/link" --mode everything
[ "$fail" -eq 0 ] && echo "kelnvpn-ctl contract holds"
exit "$fail"
