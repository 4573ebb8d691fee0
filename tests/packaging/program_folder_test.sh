#!/usr/bin/env bash
# The deployed program folder holds what a user's disk needs and nothing
# else: the three programs, qt.conf, runtime/rules/, the plugins the program
# loads, the QML modules, and only DLLs that some shipped file imports; the
# files built here carry no debug sections.
#   program_folder_test.sh PROGRAM_FOLDER
set -uo pipefail
cd "$1" || exit 1
objdump=x86_64-w64-mingw32-objdump
. "$(dirname "$0")/check.sh"
require "$objdump" binutils-mingw-w64-x86-64
nothing() { # description, then the offending lines (none expected)
  local what="$1"; shift
  if [ -z "$*" ]; then echo "ok   $what"; else echo "FAIL $what:"; printf '  %s\n' "$@"; failures=$((failures + 1)); fi
}

for f in kelnvpn.exe KelnVpnService.exe kelnvpn-ctl.exe qt.conf platforms/qwindows.dll tls/qschannelbackend.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll Qt6Core.dll Qt6Quick.dll qml/QtQuick/qmldir; do
  check "ships $f" test -f "$f"
done
check "has runtime/rules/" test -d runtime/rules

# Everything a Windows program imports, in lower case.
imported="$(find . -iname '*.exe' -o -iname '*.dll' | while read -r pe; do
  "$objdump" -p "$pe" | sed -n 's/^\s*DLL Name: //p'; done | tr 'A-Z' 'a-z' | sort -u)"
unused=()
for dll in *.dll; do
  grep -qxF "${dll,,}" <<<"$imported" || unused+=("$dll")
done
nothing "no DLL beside the programs that nothing imports" "${unused[@]}"

# Files outside the known kinds of content.
mapfile -t stray < <(find . -type f \
  ! -path './qml/*' ! -path './runtime/rules/*.srs' \
  ! -path './platforms/*.dll' ! -path './tls/*.dll' ! -path './imageformats/*.dll' ! -path './iconengines/*.dll' \
  ! -regex './[^/]*\.\(exe\|dll\)' ! -name qt.conf | sort)
nothing "no other files" "${stray[@]}"
mapfile -t test_only < <(find . -iname 'qoffscreen.dll' -o -iname 'qminimal.dll' -o -iname 'Qt6Test.dll' \
  -o -iname 'Qt6QuickTest.dll' -o -iname '*.debug' -o -iname '*.a' -o -iname '*.pdb')
nothing "no test or build leftovers" "${test_only[@]}"

# The programs and the MinGW runtime: built here, so shipped without their
# debug sections (libstdc++ alone carries 20 MB of them).
with_debug=()
for pe in *.exe libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  [ -f "$pe" ] || continue
  sections="$("$objdump" -h "$pe")"
  grep -q ' \.debug_' <<<"$sections" && with_debug+=("$pe")
done
nothing "no debug sections" "${with_debug[@]}"

exit $((failures > 0))
