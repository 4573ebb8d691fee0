#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 and, with --test, runs the
# Windows tests under Wine in a prefix that belongs to the build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh windows
if [ "${1:-}" = "--test" ]; then
  export WINEPREFIX="$PWD/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  # A persistent wineserver makes every test start fast; it inherits standard
  # output, so it never writes into a pipe somebody waits on.
  wineserver -p >/dev/null 2>&1 </dev/null || true
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  ctest --preset windows
fi
