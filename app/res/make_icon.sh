#!/usr/bin/env bash
# Draws the program's icon (a phone with a play mark) with ImageMagick in the sizes Windows asks
# for and writes vidlomo.ico beside this script. Run it again after changing the drawing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
convert -size 256x256 xc:none \
  -fill '#3B83E1' -draw "roundrectangle 16,16 240,240 48,48" \
  -fill '#FFFFFF' -draw "roundrectangle 76,40 180,216 18,18" \
  -fill '#3B83E1' -draw "roundrectangle 88,60 168,184 6,6" \
  -fill '#FFFFFF' -draw "polygon 112,96 112,148 152,122" \
  -fill '#FFFFFF' -draw "circle 128,200 128,192" \
  -define icon:auto-resize=256,48,32,16 vidlomo.ico
