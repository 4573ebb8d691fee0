#!/usr/bin/env bash
# Renders the shell, the connection screen and the account page in every
# state, every other page, light and dark, the flag gallery and three moments
# of a theme reveal, to PNG files:
# scripts/screenshots.sh [OUTPUT_FOLDER] (default build/screenshots). Off
# screen, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
cmake --preset debug >/dev/null
cmake --build --preset debug -j2 --target kelnvpn-screenshots
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" ASAN_OPTIONS=detect_leaks=0 \
  build/debug/tests/soft/kelnvpn-screenshots "$out"
