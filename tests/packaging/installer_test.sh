#!/usr/bin/env bash
# The installer under Wine, end to end: a silent install puts the program into
# Program Files and starts the service; the installed client talks to it over
# the real named pipe while a copy of the same client from elsewhere is
# refused; a silent uninstall removes the service and the program folder and
# keeps the user's data folder.
#   installer_test.sh INSTALLER.exe
# Wine settings (WINEPREFIX, WINEDEBUG) come from the environment.
set -uo pipefail
installer="$1"
: "${WINEPREFIX:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/check.sh"
require wine wine
# Runs a Windows program; its output lands in files, never in a pipe that
# Wine's server could hold open.
run() { # name, program, arguments...
  local name="$1"; shift
  wine "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null
  echo $? >"$work/$name.rc"
}
rc() { cat "$work/$1.rc"; }
out_has() { grep -qF -- "$2" "$work/$1.out"; }
err_has() { grep -qF -- "$2" "$work/$1.err"; }
# The service manager's view: fails when there is no such service.
service_query() { wine sc query KelnVpnService >"$work/sc.out" 2>&1 </dev/null; }
service_running() { service_query && grep -q RUNNING "$work/sc.out"; }
service_absent() { ! service_query; }
# The entry under Apps, as the 64-bit registry holds it.
apps_entry() { wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KELN VPN' /v DisplayVersion \
  >"$work/apps.out" 2>&1 </dev/null; }
apps_entry_shows_version() { apps_entry && grep -qF '3.1.4-soft.11+435' "$work/apps.out"; }

program_dir="$WINEPREFIX/drive_c/Program Files/KELN VPN"
program_win='C:\Program Files\KELN VPN'
start_menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KELN VPN.lnk"
data_dir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/KELN VPN Zizaz Izad"

# A clean start: an earlier failed run may have left an installation.
if [ -f "$program_dir/KelnVpnService.exe" ]; then
  wine "$program_win\\KelnVpnService.exe" --uninstall >/dev/null 2>&1 </dev/null
  rm -rf "$program_dir"
fi
mkdir -p "$data_dir"
echo '{"keep": true}' >"$data_dir/settings.json"

run install "$installer" /S
check "silent install exits with 0" test "$(rc install)" = 0
check "the program folder holds the service" test -f "$program_dir/KelnVpnService.exe"
check "the program folder holds the client" test -f "$program_dir/kelnvpn-ctl.exe"
check "the program folder holds the uninstaller" test -f "$program_dir/Uninstall.exe"
check "the program folder holds the desktop program" test -f "$program_dir/kelnvpn.exe"
check "the rule sets have their folder beside the program" test -d "$program_dir/runtime/rules"
check "the Start menu has the entry" test -f "$start_menu_entry"
check "Apps lists the product with its version" apps_entry_shows_version
check "the service is running" service_running

# Wine runs the installed service as the user, not as LocalSystem; the
# client is told to believe it, as in development.
export KELN_TRUST_USER_SERVICE=1
run ping "$program_win\\kelnvpn-ctl.exe" ping
check "installed client: ping answers OK" test "$(rc ping)" = 0
check "installed client: ping prints OK" out_has ping OK
run status "$program_win\\kelnvpn-ctl.exe" status
check "installed client: status exits with 0" test "$(rc status)" = 0
check "installed client: status reports no tunnel" out_has status "up=0"

# Installing over the running product (an update): the service is stopped so
# its file can be replaced, then updated in place and started again.
run reinstall "$installer" /S
check "installing again exits with 0" test "$(rc reinstall)" = 0
check "the service runs again after the update" service_running
run ping_again "$program_win\\kelnvpn-ctl.exe" ping
check "installed client: ping answers after the update" test "$(rc ping_again)" = 0

# The same program from another folder: identical bytes, different file.
mkdir -p "$WINEPREFIX/drive_c/elsewhere"
cp "$program_dir/kelnvpn-ctl.exe" "$WINEPREFIX/drive_c/elsewhere/"
WINEPATH="$program_win" run foreign 'C:\elsewhere\kelnvpn-ctl.exe' ping
check "a copy elsewhere is refused (exit 1)" test "$(rc foreign)" = 1
check "a copy elsewhere hears why" err_has foreign "может только приложение KELN VPN"
rm -rf "$WINEPREFIX/drive_c/elsewhere"

# The uninstaller normally copies itself to a temporary folder and returns at
# once; run from such a copy with _?= it works in place and is waited for.
# _?= takes the rest of the command line unquoted, which only a batch file
# can pass on.
cp "$program_dir/Uninstall.exe" "$work/Uninstall.exe"
work_win="Z:${work//\//\\}"
printf '@"%s\\Uninstall.exe" /S _?=%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$work_win" "$program_win" >"$work/uninstall.cmd"
run uninstall cmd /c "$work_win\\uninstall.cmd"
check "silent uninstall exits with 0" test "$(rc uninstall)" = 0
check "the service is gone" service_absent
check "the program folder is gone" test ! -e "$program_dir"
check "the Start menu entry is gone" test ! -e "$start_menu_entry"
check "Apps no longer lists the product" eval '! apps_entry'
check "the user's data folder stays" test -f "$data_dir/settings.json"

if [ "$failures" -gt 0 ]; then
  for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }; done
  exit 1
fi
