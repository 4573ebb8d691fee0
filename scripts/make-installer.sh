#!/usr/bin/env bash
# Builds the Windows installer from a deployed program folder.
#   make-installer.sh PROGRAM_DIR OUT_FILE VERSION_FULL VERSION_NUMBERS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(cd "$1" && pwd)" out="$2" version="$3" numbers="$4"
work="$(dirname "$out")/installer-work"
mkdir -p "$work"

# The uninstaller removes what the installer laid down and nothing else:
# files first, then folders deepest first, each only once it is empty.
{
  (cd "$program" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|'
  (cd "$program" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|'
} > "$work/files.nsh"

makensis -V2 -INPUTCHARSET UTF8 \
  "-DPROGRAM_DIR=$program" "-DOUT_FILE=$out" "-DFILE_LIST=$work/files.nsh" \
  "-DICON=$root/host/win32/kelnvpn.ico" "-DVERSION_FULL=$version" "-DVERSION_NUMBERS=$numbers" \
  "$root/packaging/windows/installer.nsi"
echo "installer: $out"
