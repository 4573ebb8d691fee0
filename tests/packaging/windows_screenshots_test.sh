#!/usr/bin/env bash
# Renders the shell and the connection screen with the Windows build under
# Wine, off screen, into OUTPUT_FOLDER (beside the Linux pictures of
# scripts/screenshots.sh), and checks that the connection screen came out as
# a full picture rather than an empty frame.
#   windows_screenshots_test.sh SCREENSHOT_TOOL.exe OUTPUT_FOLDER
# Wine and Qt settings come from the environment.
set -uo pipefail
tool="$1" out="$2"
: "${WINEPREFIX:?}"
export WINEQT_QPA_PLATFORM=offscreen WINEQT_QUICK_BACKEND=software
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
. "$(dirname "$0")/check.sh"
require wine wine
require /usr/bin/identify imagemagick
# Width, height and number of distinct colours.
shape() { /usr/bin/identify -format '%w %h %k' "$1" 2>/dev/null; }
# An empty or half-drawn frame has a handful of colours; text, the power
# button and the cards bring hundreds.
full_picture() { # file
  local w h colours
  read -r w h colours <<<"$(shape "$1")"
  [ "$w" = 1100 ] && [ "$h" = 700 ] && [ "${colours:-0}" -gt 200 ]
}

rm -rf "$out"
mkdir -p "$out"
wine "$tool" "Z:${out//\//\\}" >"$log" 2>&1 </dev/null
check "the screenshot tool ends with 0" test $? = 0
for theme in light dark; do
  for state in disconnected connected; do
    check "connection screen, $state, $theme" full_picture "$out/home-$state-$theme.png"
  done
done
if [ "$failures" -gt 0 ]; then
  cat "$log"
  for f in "$out"/home-*.png; do echo "$(basename "$f"): $(shape "$f")"; done
  exit 1
fi
