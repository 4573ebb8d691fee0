#!/usr/bin/env bash
# Builds the release programs and starts the service in console mode on an
# endpoint and data folder of the current user.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh release
runtime="${XDG_RUNTIME_DIR:-/tmp}/kelnvpn-$(id -u)"
mkdir -p "$runtime/data"
chmod 700 "$runtime"
export KELN_SERVICE_ENDPOINT="${KELN_SERVICE_ENDPOINT:-$runtime/service.sock}"
export KELN_SERVICE_DATA_DIR="${KELN_SERVICE_DATA_DIR:-$runtime/data}"
echo "KELN VPN Service listens on $KELN_SERVICE_ENDPOINT (data folder $KELN_SERVICE_DATA_DIR)"
exec build/release/bin/KelnVpnService --console "$@"
