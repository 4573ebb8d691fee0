#!/usr/bin/env bash
# The desktop program from its deployed folder under Wine, off screen: it
# starts with nothing but that folder (no search path into the build), a
# "--minimized" start stays hidden, a second start hands its link to the
# running instance through the inbox and ends at once while the running
# instance shows its window, and the running instance registers the
# "kelnvpn" scheme for the user.
#   desktop_program_test.sh PROGRAM_FOLDER
# Wine settings (WINEPREFIX, WINEDEBUG, Qt's WINEQT_* variables) come from
# the environment.
set -uo pipefail
program_dir="$(cd "$1" && pwd)"
: "${WINEPREFIX:?}"
# Only the program folder may supply DLLs, as on a user's disk.
unset WINEPATH
export WINEQT_QPA_PLATFORM=offscreen WINEQT_QUICK_BACKEND=software
# No service answers here: the program must start without one.
export KELN_SERVICE_ENDPOINT=KelnVpnServiceAbsentInTests
work="$(mktemp -d)"
first_pid=""
cleanup() {
  [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null && wait "$first_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/check.sh"
require wine wine
windows_path() { local p="$1"; echo "Z:${p//\//\\}"; }
# Waits up to 90 s for a line in a trace file.
wait_for_line() { # file, line
  local i
  for i in $(seq 1 900); do
    grep -qxF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
no_line() { ! grep -qxF -- "$2" "$1" 2>/dev/null; }
# A value of the user's scheme key as "reg query" prints it.
scheme_value() { # key below kelnvpn (may be empty), value switch (/ve or /v NAME)
  local key='HKCU\Software\Classes\kelnvpn'
  [ -n "$1" ] && key="$key\\$1"
  shift
  # Into a file: Wine's server may inherit a pipe and hold it open.
  wine reg query "$key" "$@" >"$work/reg.out" 2>/dev/null </dev/null
  tr -d '\r' <"$work/reg.out" | sed -n 's/^ \{4\}[^ ].* \{4\}REG_SZ \{4\}//p'
}
# "URL Protocol" holds empty text: only its presence shows.
url_protocol_set() { scheme_value "" /v "URL Protocol" >/dev/null; grep -q "URL Protocol" "$work/reg.out"; }
# The scheme is written in the background, its command last.
wait_for_scheme() {
  local i
  for i in $(seq 1 300); do
    [ -n "$(scheme_value 'shell\open\command' /ve)" ] && return 0
    sleep 0.1
  done
  return 1
}

program_win="$(windows_path "$program_dir")"
program_exe="$program_win\\kelnvpn.exe"
data_dir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/KELN VPN Zizaz Izad"
inbox="$data_dir/incoming-link.txt"
rm -f "$inbox"
wine reg delete 'HKCU\Software\Classes\kelnvpn' /f >/dev/null 2>&1 </dev/null

# The running instance, started hidden.
KELN_HOST_TRACE="$(windows_path "$work/first.trace")" \
  wine "$program_exe" --minimized "Привет мир" "" >"$work/first.out" 2>"$work/first.err" </dev/null &
first_pid=$!
check "first start loads its screens" wait_for_line "$work/first.trace" ready
check "first start receives exactly its arguments, as UTF-8" \
  grep -qxF 'arguments ["--minimized","Привет мир",""]' "$work/first.trace"
check "a --minimized start stays hidden" no_line "$work/first.trace" shown
check "the first start keeps running" kill -0 "$first_pid"

# A second start with a link, as a browser makes it.
link='KELNVPN://Auth/Callback?Code=AbC123'
KELN_HOST_TRACE="$(windows_path "$work/second.trace")" \
  timeout 90 wine "$program_exe" "$link" >"$work/second.out" 2>"$work/second.err" </dev/null
second_rc=$?
check "a second start ends with 0" test "$second_rc" = 0
# The trace keeps a link's query out (it may hold a one-time code): its length.
check "a second start receives the link as its one argument" \
  grep -qxF 'arguments ["KELNVPN://Auth/Callback<12>"]' "$work/second.trace"
check "a second start never loads the screens" no_line "$work/second.trace" ready
# The running instance takes the inbox when it comes forward, so the link is
# either still waiting or already taken (its trace names the length only).
link_reached_first() {
  local i
  for i in $(seq 1 300); do
    [ "$(cat "$inbox" 2>/dev/null)" = "$link" ] && return 0
    grep -qxF "inbox: ${#link}" "$work/first.trace" && return 0
    sleep 0.1
  done
  return 1
}
check "the link reaches the running instance" link_reached_first
check "the running instance keeps running" kill -0 "$first_pid"
check "the running instance brings its window forward" wait_for_line "$work/first.trace" shown

# The scheme as the shell reads it, pointing at the running program.
check "the running instance registers the scheme" wait_for_scheme
check "scheme name" test "$(scheme_value "" /ve)" = "URL:KELN VPN"
check "scheme is a URL protocol" url_protocol_set
check "scheme icon is the program's" test "$(scheme_value DefaultIcon /ve)" = "\"$program_exe\",0"
check "scheme command starts the program with the link" \
  test "$(scheme_value 'shell\open\command' /ve)" = "\"$program_exe\" \"%1\""

if [ "$failures" -gt 0 ]; then
  for f in "$work"/*.trace "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }; done
  exit 1
fi
