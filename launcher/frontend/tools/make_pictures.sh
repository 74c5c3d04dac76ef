#!/usr/bin/env bash
# Renders the pages' pictures from our drawings at the sizes and formats the pages and the
# configuration name. Usage: make_pictures.sh RSVG_CONVERT MAGICK_CONVERT FRONTEND_SOURCE LOGO OUTPUT
set -euo pipefail
rsvg=$1
magick=$2
source=$3
logo=$4
out=$5
art=$source/art
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

png() { "$rsvg" -w "$2" -h "$3" -o "$4" "$1"; }
jpeg() {
  png "$1" "$2" "$3" "$work/jpeg.png"
  "$magick" "$work/jpeg.png" -strip -quality 86 -sampling-factor 4:2:0 "$4"
}

mark=$source/assets/projects/vantorel_v.svg
png "$mark" 118 128 "$out/vantorel_v.png"
png "$mark" 2790 3012 "$out/vantorel_logo_hi.png"
png "$logo" 1024 1024 "$out/vantorel_v_1024.png"
jpeg "$art/cyber_hero.svg" 1920 1080 "$out/cyber_hero.jpg"
jpeg "$art/vantorel_art.svg" 700 743 "$out/vantorel_art.jpg"
png "$art/vplus.svg" 128 128 "$out/vplus.png"
png "$art/avatar.svg" 128 128 "$out/avatar.png"

sizes=()
for size in 16 32 48 64 256; do
  png "$art/game.svg" $size $size "$work/game-$size.png"
  sizes+=("$work/game-$size.png")
done
"$magick" "${sizes[@]}" "$out/game.ico"
