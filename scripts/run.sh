#!/usr/bin/env bash
# Builds the release programs, starts the service in console mode on an
# endpoint and data folder of the current user (in the background), then the
# program kelnvpn connected to it. Without a display the window is rendered
# off screen, so the program still really starts; stop it with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh release
runtime="${XDG_RUNTIME_DIR:-/tmp}/kelnvpn-$(id -u)"
mkdir -p "$runtime/data"
chmod 700 "$runtime"
export KELN_SERVICE_ENDPOINT="${KELN_SERVICE_ENDPOINT:-$runtime/service.sock}"
export KELN_SERVICE_DATA_DIR="${KELN_SERVICE_DATA_DIR:-$runtime/data}"

build/release/bin/KelnVpnService --console >"$runtime/service.log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -S "$KELN_SERVICE_ENDPOINT" ] && break
  kill -0 "$service" 2>/dev/null || { echo "KELN VPN Service did not start:"; cat "$runtime/service.log"; exit 1; }
  sleep 0.1
done
echo "KELN VPN Service listens on $KELN_SERVICE_ENDPOINT (data folder $KELN_SERVICE_DATA_DIR, log $runtime/service.log)"

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: kelnvpn runs with its window rendered off screen (QT_QPA_PLATFORM=offscreen)."
  export QT_QPA_PLATFORM=offscreen
fi
echo "Starting kelnvpn $*"
build/release/bin/kelnvpn "$@"
