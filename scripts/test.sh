#!/usr/bin/env bash
# Builds everything and runs every test: the native debug build with ASan and
# UBSan, short fuzz runs, and the Windows cross build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh debug
ctest --preset debug
./scripts/fuzz.sh 15
time ./scripts/build-windows.sh --test
