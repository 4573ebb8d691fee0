#!/usr/bin/env bash
# Cross-builds the Windows product with MinGW-w64 and the Qt SDK: the
# programs, the program folder (build/windows/program) and the installer
# (build/windows/KELN-VPN-Setup-*.exe). With --test it runs the Windows tests
# under Wine in a prefix that belongs to the build, the installer's included.
#
# The SDK archive is taken from KELN_QT_SDK, else from the shared folder
# beside the repository, and unpacked once into build/windows-qt.
set -euo pipefail
cd "$(dirname "$0")/.."
sdk_archive="${KELN_QT_SDK:-../shared/sdk/qt6.4.2-mingw-w64-x86_64.tar.xz}"
sdk_dir="build/windows-qt"
stamp="$sdk_dir/.unpacked-from"
wanted="$(stat -c '%s %Y' "$sdk_archive" 2>/dev/null || true)"
if [ -z "$wanted" ]; then
  echo "Qt SDK for Windows not found: $sdk_archive (set KELN_QT_SDK)" >&2
  exit 1
fi
if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
  echo "unpacking $sdk_archive into $sdk_dir"
  rm -rf "$sdk_dir" "$sdk_dir.part"
  mkdir -p "$sdk_dir.part"
  tar -xJf "$sdk_archive" -C "$sdk_dir.part"
  echo "$wanted" >"$sdk_dir.part/.unpacked-from"
  mv "$sdk_dir.part" "$sdk_dir"
fi

# Two compile jobs: the build machines have two cores.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}"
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
