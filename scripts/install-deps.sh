#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with, and
# every program a script, test or benchmark calls.
# Idempotent: apt-get skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev ccache
  # libraries
  nlohmann-json3-dev libboost-dev libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6 for the application and the host
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-shadertools-dev qt6-svg-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-shapes qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qt-labs-platform
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qttest
  fonts-dejavu-core
  # Windows cross build and its tests
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 nsis
  binutils-mingw-w64-x86-64 xz-utils python3
  # a virtual display for the Windows program's real window
  xvfb
  # tunnel tools, firewall and network namespaces for the service's tests
  wireguard-tools wireguard-go nftables iproute2 iputils-ping util-linux mount
  # programs the tests run: certificates for the local HTTPS servers, and the
  # measuring of rendered pictures
  openssl imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  # No recommends: wireguard-tools would otherwise pull in a kernel image.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
