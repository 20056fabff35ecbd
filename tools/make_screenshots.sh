#!/usr/bin/env bash
# Makes every picture in docs/screenshots again, from a release build, on the offscreen GL
# driver: every screen at the three documented sizes, the mid-build views on a tall phone,
# the tall models zoomed out and the duck at full size (its shared faces drawn cleanly).
#
#   tools/make_screenshots.sh [tools folder]      (default build/release/tools)
set -euo pipefail
cd "$(dirname "$0")/.."
tools=${1:-build/release/tools}
out=docs/screenshots
export SDL_VIDEODRIVER=offscreen
for size in "360 640" "540 960" "1280 720"; do
    # shellcheck disable=SC2086 # width and height are two arguments
    "$tools/screenshot_models" "$out" $size
    # shellcheck disable=SC2086
    "$tools/screenshot_account" "$out" $size
done
"$tools/screenshot_models" "$out" 1080 2340 midbuild
"$tools/screenshot_zoom" "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tools/screenshot_models" "$scratch" 1080 1920
cp "$scratch/level01_duck_1080x1920.png" "$out/duck_no_stripes_1080x1920.png"
