#!/usr/bin/env bash
# Configures and builds one preset: debug (default), release, bench, windows, fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
# Where the same machine builds a tree again (CI on a fresh clone), most
# objects come from the compiler cache; paths are hashed relative to the tree.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
