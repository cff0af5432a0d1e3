#!/usr/bin/env bash
# Draws the skin's images with ImageMagick: every picture is vector drawing at four times the
# size, scaled down for smooth edges. Run from anywhere; writes into the skin folder.
# Usage: skin/tools/make_images.sh
set -euo pipefail
SKIN=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$SKIN"
mkdir -p common screen script

BLUE='#3B83E1'
GREY_LINE='#C9CDD4'
ICON_GREY='#86909C'
DARK='#1F2329'

# draw OUT W H DRAW...   (coordinates in 4x units)
draw() {
  local out=$1 w=$2 h=$3
  shift 3
  convert -size $((w * 4))x$((h * 4)) xc:none "$@" -filter Lanczos -resize "${w}x${h}!" \
    -define png:exclude-chunks=date,time -strip "PNG32:$out"
}

# Close button, three states side by side (24 px each): normal, hot, pushed.
close_state() {
  local out=$1 bg=$2 fg=$3
  local args=()
  [ "$bg" != none ] && args+=(-fill "$bg" -draw "roundrectangle 4,4 92,92 12,12")
  draw "$out" 24 24 "${args[@]}" -stroke "$fg" -strokewidth 6  \
    -draw "line 34,34 62,62" -draw "line 62,34 34,62"
}
close_state /tmp/close0.png none "$ICON_GREY"
close_state /tmp/close1.png '#EEF0F3' "$DARK"
close_state /tmp/close2.png '#E1E4E8' "$DARK"
convert /tmp/close0.png /tmp/close1.png /tmp/close2.png +append -strip "PNG32:common/close.png"

# Minimise button, same layout.
min_state() {
  local out=$1 bg=$2 fg=$3
  local args=()
  [ "$bg" != none ] && args+=(-fill "$bg" -draw "roundrectangle 4,4 92,92 12,12")
  draw "$out" 24 24 "${args[@]}" -stroke "$fg" -strokewidth 6  -draw "line 32,48 64,48"
}
min_state /tmp/min0.png none "$ICON_GREY"
min_state /tmp/min1.png '#EEF0F3' "$DARK"
min_state /tmp/min2.png '#E1E4E8' "$DARK"
convert /tmp/min0.png /tmp/min1.png /tmp/min2.png +append -strip "PNG32:common/min.png"

# Check boxes, 14 x 14.
draw unchecked.png 14 14 -fill white -stroke "$GREY_LINE" -strokewidth 4 -draw "roundrectangle 2,2 53,53 10,10"
draw checked.png 14 14 -fill "$BLUE" -stroke "$BLUE" -strokewidth 4 -draw "roundrectangle 2,2 53,53 10,10" \
  -fill none -stroke white -strokewidth 6   -draw "polyline 13,28 23,38 42,18"
draw dischecked.png 14 14 -fill '#F2F3F5' -stroke '#E5E6EB' -strokewidth 4 -draw "roundrectangle 2,2 53,53 10,10" \
  -fill none -stroke '#C9CDD4' -strokewidth 6   -draw "polyline 13,28 23,38 42,18"

# Drop-down mark (9 x 5) and drop-down boxes (73 x 24): normal and open.
draw exico.png 9 5 -fill none -stroke "$ICON_GREY" -strokewidth 5   \
  -draw "polyline 4,3 18,16 32,3"
combo_box() {
  local out=$1 border=$2
  draw "$out" 73 24 -fill white -stroke "$border" -strokewidth 4 -draw "roundrectangle 2,2 289,93 12,12" \
    -fill none -stroke "$ICON_GREY" -strokewidth 5   \
    -draw "polyline 250,40 262,52 274,40"
}
combo_box combo_normal.png "$GREY_LINE"
combo_box combo_down.png "$BLUE"

# A plain button of three states (74 x 29 each): normal, hot, pushed.
button_state() {
  local out=$1 fill=$2 border=$3
  draw "$out" 74 29 -fill "$fill" -stroke "$border" -strokewidth 4 -draw "roundrectangle 2,2 293,113 14,14"
}
button_state /tmp/cb0.png white "$GREY_LINE"
button_state /tmp/cb1.png '#F3F7FD' "$BLUE"
button_state /tmp/cb2.png '#E6EFFB' "$BLUE"
convert /tmp/cb0.png /tmp/cb1.png /tmp/cb2.png +append -strip "PNG32:commonbutton.png"

# Tab buttons (100 x 45 each): normal, hot, selected (blue underline bar).
tab_state() {
  local out=$1 fill=$2 bar=$3
  local args=(-fill "$fill" -draw "rectangle 0,0 399,179")
  [ "$bar" != none ] && args+=(-fill "$bar" -draw "rectangle 40,168 359,179")
  draw "$out" 100 45 "${args[@]}"
}
tab_state /tmp/tab0.png '#F7F8FA' none
tab_state /tmp/tab1.png '#EEF0F3' none
tab_state /tmp/tab2.png "$BLUE" none
convert /tmp/tab0.png /tmp/tab1.png /tmp/tab2.png +append -strip "PNG32:groupbtn.png"

# Message icons (36 x 36): information (blue) and warning (orange).
draw common/icon_info.png 36 36 -fill "$BLUE" -draw "circle 72,72 72,4" \
  -fill white -draw "circle 72,40 72,32" -fill white -draw "roundrectangle 65,56 79,110 6,6"
draw common/icon_warn.png 36 36 -fill '#FF8A00' -draw "circle 72,72 72,4" \
  -fill white -draw "roundrectangle 65,30 79,86 6,6" -fill white -draw "circle 72,106 72,98"

# Video failure picture (71 x 91): a phone outline with a broken link; retry button (121 x 37).
draw screen/videofail.png 71 91 -fill none -stroke '#6B7380' -strokewidth 8 \
  -draw "roundrectangle 60,8 224,300 22,22" -draw "line 120,36 164,36" \
  -stroke '#FF6B5E' -strokewidth 10  -draw "line 100,140 184,224" -draw "line 184,140 100,224"
CJK_FONT=/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
draw screen/videoretry.png 121 37 -fill "$BLUE" -draw "roundrectangle 0,0 483,147 20,20" \
  -font "$CJK_FONT" -pointsize 60 -fill white -gravity center -annotate +0+0 "重新连接"

# Script source badges (30 x 18): QR import (blue), market (orange), web (green).
badge() {
  local out=$1 color=$2
  shift 2
  draw "$out" 30 18 -fill "$color" -draw "roundrectangle 0,0 119,71 12,12" "$@"
}
badge script/qrico.png "$BLUE" -fill white -draw "rectangle 36,14 54,32" -draw "rectangle 66,14 84,32" \
  -draw "rectangle 36,40 54,58" -draw "rectangle 66,44 74,52" -draw "rectangle 78,40 84,58"
badge script/marketico.png '#FF8A00' -fill none -stroke white -strokewidth 6 \
  -draw "roundrectangle 40,26 80,58 4,4" -draw "arc 48,12 72,40 180,360"
badge script/webico.png '#16A34A' -fill none -stroke white -strokewidth 5 \
  -draw "circle 60,36 60,14" -draw "ellipse 60,36 9,22 0,360" -draw "line 38,36 82,36"

# Run states (16 x 16): finished (green check), running (blue play), failed (red cross).
state_over() { draw "$1" 16 16 -fill '#16A34A' -draw "circle 32,32 32,2" -fill none -stroke white -strokewidth 7 -draw "polyline 17,33 27,43 47,21"; }
state_run() { draw "$1" 16 16 -fill "$BLUE" -draw "circle 32,32 32,2" -fill white -draw "polygon 25,18 25,46 47,32"; }
state_fail() { draw "$1" 16 16 -fill '#E5484D' -draw "circle 32,32 32,2" -stroke white -strokewidth 7 -draw "line 21,21 43,43" -draw "line 43,21 21,43"; }
state_over script/astateover.png
state_over script/sstateover.png
state_run script/astaterun.png
state_run script/sstaterun.png
state_fail script/astatefail.png
state_fail script/sstatefail.png

# The QR import dialog's picture (80 x 80): three finder squares and a few modules in blue.
draw script/qrscan.png 80 80 -fill none -stroke "$BLUE" -strokewidth 10 \
  -draw "rectangle 22,22 118,118" -draw "rectangle 202,22 298,118" -draw "rectangle 22,202 118,298" \
  -stroke none -fill "$BLUE" -draw "rectangle 50,50 90,90" -draw "rectangle 230,50 270,90" \
  -draw "rectangle 50,230 90,270" -draw "rectangle 150,150 180,180" -draw "rectangle 200,200 240,240" \
  -draw "rectangle 260,260 298,298" -draw "rectangle 150,40 180,70" -draw "rectangle 40,150 70,180" \
  -draw "rectangle 250,150 280,180" -draw "rectangle 150,250 180,290"

# Empty settings page (120 x 90): a light box with a dashed outline.
draw noui.png 120 90 -fill '#F2F3F5' -draw "roundrectangle 60,40 420,320 24,24" \
  -fill none -stroke '#C9CDD4' -strokewidth 6 -draw "line 150,140 330,140" -draw "line 150,190 290,190" -draw "line 150,240 250,240"
rm -f /tmp/close?.png /tmp/min?.png /tmp/cb?.png /tmp/tab?.png
echo "images written to $SKIN"
