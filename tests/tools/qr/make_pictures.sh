#!/usr/bin/env bash
# Makes the pictures of the QR scan tests in OUT_DIR: QR codes drawn by qrencode, other formats
# and a picture without a code by ImageMagick. The texts each code holds are written beside them
# as <name>.txt (the exact bytes), so that the tests compare against what was encoded.
# Usage: make_pictures.sh OUT_DIR      (env QRENCODE, CONVERT: the programs, default from PATH)
set -euo pipefail
out=$1
qrencode=${QRENCODE:-qrencode}
convert=${CONVERT:-convert}
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cd "$out.tmp"

code() {  # code NAME TEXT [qrencode options...]: NAME.png holds TEXT, NAME.txt the bytes
  local name=$1 text=$2
  shift 2
  printf '%s' "$text" >"$name.txt"
  "$qrencode" -s 6 -m 4 "$@" -o "$name.png" <"$name.txt"
}

code ascii 'SCAN-42 https://127.0.0.1:8080/bind?id=7&k=v'
code chinese '扫一扫：绑定云手机 测试123'          # UTF-8 bytes, byte mode, no character set named
# What the decoder hands a program running code page 936 for it: the same text in GBK, as iconv
# writes it.
iconv -f UTF-8 -t GBK <chinese.txt >chinese.gbk.txt
# A code that holds GBK bytes already (an older generator's local code page): handed over as it is.
cp chinese.gbk.txt gbk.txt
"$qrencode" -s 6 -m 4 -8 -o gbk.png <gbk.txt
# 1350 bytes, deterministic: delivered by the decoder in several pieces.
long_text=$(for i in $(seq 1 150); do printf 'line%04d;' "$i"; done)
code long "$long_text" -l L
# Dark modules on a transparent ground: readable only when transparency counts as white.
code transparent 'transparent ground' --foreground=000000FF --background=00000000

# The same code in other formats and turned a quarter.
"$convert" ascii.png -quality 92 ascii.jpg
"$convert" ascii.png ascii.bmp
"$convert" ascii.png ascii.gif
"$convert" ascii.png -rotate 90 rotated.png
cp ascii.txt rotated.txt

# A picture without a code.
"$convert" -size 240x180 gradient:white-gray40 -fill black -draw 'rectangle 30,30 90,90' nocode.png

cd ..
rm -rf "$out"
mv "$out.tmp" "$out"
