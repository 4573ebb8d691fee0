#!/usr/bin/env bash
# Renders the shell and every page with the Windows build under Wine, off
# screen, into OUTPUT_FOLDER (beside the Linux pictures of
# scripts/screenshots.sh), and checks that the connection screen, the pages
# and a moment of the theme reveal came out as full pictures rather than
# empty frames.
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
full_picture() { # file width height
  local w h colours
  read -r w h colours <<<"$(shape "$1")"
  [ "$w" = "$2" ] && [ "$h" = "$3" ] && [ "${colours:-0}" -gt 200 ]
}

rm -rf "$out"
mkdir -p "$out"
wine "$tool" "Z:${out//\//\\}" >"$log" 2>&1 </dev/null
check "the screenshot tool ends with 0" test $? = 0
for theme in light dark; do
  for state in disconnected connected; do
    check "connection screen, $state, $theme" full_picture "$out/home-$state-$theme.png" 1100 700
  done
  for page in "profiles 1100 760" "import 1100 760" "statistics 1100 900" "history 1100 700" \
              "security 1100 700" "settings 1100 900" "account-signed-out 1100 1100" \
              "account-sign-in-pending 1100 1100" "account-checking 1100 1100" "account-signed-in 1100 1400" \
              "account-lifetime 1100 1100" "account-awaiting-payment 1100 1450" "account-message 1100 1500" \
              "help 1100 800"; do
    read -r name w h <<<"$page"
    check "$name page, $theme" full_picture "$out/$name-$theme.png" "$w" "$h"
  done
done
# Halfway through the reveal from light to dark, started at the theme toggle:
# the dark theme inside the circle, the light snapshot outside it.
colour_at() { /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
check "theme reveal, halfway" full_picture "$out/reveal-2.png" 1100 700
check "theme reveal, dark inside the circle" test "$(colour_at "$out/reveal-2.png" 300 200)" = "srgb(8,14,11)"
check "theme reveal, light outside the circle" test "$(colour_at "$out/reveal-2.png" 1090 690)" = "srgb(249,252,250)"
if [ "$failures" -gt 0 ]; then
  cat "$log"
  for f in "$out"/*.png; do echo "$(basename "$f"): $(shape "$f")"; done
  exit 1
fi
