#!/usr/bin/env bash
# QR pictures of the script dialog tests, drawn by qrencode into OUT_DIR: script share addresses
# of a known and an unknown script, a code without a script id, a code of 4 000 letters
# (alphanumeric mode; more than a code holds in bytes), and a picture without a code (ImageMagick).
# Usage: make_qr_pictures.sh OUT_DIR      (env QRENCODE, CONVERT: the programs, default from PATH)
set -euo pipefail
out=$1
qrencode=${QRENCODE:-qrencode}
convert=${CONVERT:-convert}
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cd "$out.tmp"
printf '%s' 'https://share.example.invalid/script?tid=101' | "$qrencode" -s 6 -m 4 -o tid101.png
printf '%s' 'https://share.example.invalid/script?tid=999' | "$qrencode" -s 6 -m 4 -o tid999.png
printf '%s' 'https://share.example.invalid/script?id=101' | "$qrencode" -s 6 -m 4 -o notid.png
head -c 4000 /dev/zero | tr '\0' 'Q' | "$qrencode" -s 3 -m 4 -l L -o long.png
"$convert" -size 240x180 gradient:white-gray40 -fill black -draw 'rectangle 30,30 90,90' nocode.png
cd ..
rm -rf "$out"
mv "$out.tmp" "$out"
