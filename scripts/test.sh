#!/usr/bin/env bash
# Builds everything and runs every test: the native debug build with ASan and
# UBSan, short fuzz runs, and the Windows cross build with its tests under Wine.
# Each step's time is printed, so a slow run shows where it went.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
  local started=$SECONDS
  "$@"
  echo "step took $((SECONDS - started)) s: $*"
}

step ./scripts/install-deps.sh
step ./scripts/build.sh debug
step ctest --preset debug
step ./scripts/fuzz.sh 15
step ./scripts/build-windows.sh --test
