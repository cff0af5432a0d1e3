#!/usr/bin/env bash
# Builds the fixture packages with Debian's Android packaging tool, against the framework resources
# of Debian's android-framework-res, and the tool's own badging dump of each as the reference.
# Usage: make_packages.sh SOURCE_DIR OUTPUT_DIR
# Each fixture folder holds AndroidManifest.xml, res/ with the texts, and "icons": the densities
# (ldpi ... xxxhdpi, or "nodpi-default" for res/drawable) that get a square PNG icon.
set -euo pipefail
src=$1 out=$2
framework=/usr/share/android-framework-res/framework-res.apk
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for dir in "$src"/*/; do
  name=$(basename "$dir")
  echo "[packages] $name" >&2
  rm -rf "${work:?}/$name"
  cp -r "$dir" "$work/$name"
  colour=0
  for density in $(cat "$dir/icons"); do
    case $density in
      ldpi) size=36 ;; mdpi) size=48 ;; hdpi) size=72 ;; xhdpi) size=96 ;; xxhdpi) size=144 ;;
      xxxhdpi) size=192 ;; nodpi-default) size=48 ;;
    esac
    folder=drawable-$density
    [ "$density" = nodpi-default ] && folder=drawable
    mkdir -p "$work/$name/res/$folder"
    colour=$((colour + 40))
    convert -size "${size}x${size}" "xc:rgb($colour,100,200)" "$work/$name/res/$folder/icon.png"
  done
  rm -f "$work/$name/icons"
  aapt package -f -M "$work/$name/AndroidManifest.xml" -S "$work/$name/res" -I "$framework" \
    -F "$out/$name.apk" >/dev/null
  aapt dump badging "$out/$name.apk" >"$out/$name.badging.txt"
done
