#!/usr/bin/env bash
# The desktop program from its deployed folder under Wine in its real window
# (the window system plugin qwindows) on a virtual X display, with the scene
# graph it picks by itself: the window must show the connection screen, not
# only its background colour. The display's picture goes to OUTPUT_PNG.
#   real_window_test.sh PROGRAM_FOLDER OUTPUT_PNG
# WINEDEBUG comes from the environment. Wine's desktop process keeps the
# display of the program that started it, so the program runs in a prefix of
# its own, which no off-screen program shares.
set -uo pipefail
program_dir="$(cd "$1" && pwd)"
out="$2"
# Only the program folder may supply DLLs, and nothing chooses the window
# system or the scene graph for the program.
unset WINEPATH WINEQT_QPA_PLATFORM WINEQT_QUICK_BACKEND WINEQT_QPA_PLATFORM_PLUGIN_PATH
export KELN_SERVICE_ENDPOINT=KelnVpnServiceAbsentInTests
work="$(mktemp -d)"
export WINEPREFIX="$work/prefix"
xvfb_pid="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  wineserver -k >/dev/null 2>&1 </dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/check.sh"
require wine wine
require Xvfb xvfb
require /usr/bin/import imagemagick
require /usr/bin/identify imagemagick

# A free display: Xvfb names it once it listens.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
check "the virtual display starts" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

export KELN_HOST_TRACE="Z:${work//\//\\}\\trace.txt"
wine "$program_dir/kelnvpn.exe" >"$work/program.log" 2>&1 </dev/null &
program_pid=$!

# The connection screen brings about a thousand colours, the start screen
# before it about three hundred, the empty window of a scene graph that
# cannot draw a few dozen. Up to 90 s for the first start of the prefix.
colours() { /usr/bin/identify -format '%k' "$1" 2>/dev/null; }
shown=1
for _ in $(seq 1 180); do
  if /usr/bin/import -display "$DISPLAY" -window root "$work/screen.png" 2>/dev/null \
     && [ "$(colours "$work/screen.png")" -gt 600 ]; then
    shown=0
    break
  fi
  sleep 0.5
done
mkdir -p "$(dirname "$out")"
cp "$work/screen.png" "$out" 2>/dev/null
check "the real window shows the connection screen" test "$shown" = 0
if [ "$failures" -gt 0 ]; then
  tr -d '\r' <"$work/program.log" | tail -20
  exit 1
fi
