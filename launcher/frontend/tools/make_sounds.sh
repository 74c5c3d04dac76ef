#!/usr/bin/env bash
# Synthesises the pages' seven interface sounds: mono, 16-bit PCM, 48 kHz, each of its set length.
# Usage: make_sounds.sh SOX OUTPUT_FOLDER
set -euo pipefail
sox=$1
out=$2
mkdir -p "$out"

# name, length in seconds, then the synth generators (several are mixed to one channel)
sound() {
  local name=$1 length=$2
  shift 2
  # -D: no dither, so that the same build makes the same bytes.
  "$sox" -D -n -r 48000 -b 16 -e signed-integer -c 1 "$out/$name.wav" \
    synth "$length" "$@" remix - fade q 0.003 "$length" "$(awk "BEGIN{print $length*0.7}")" norm -3
}

sound click   0.07 sine 1800 sine 2700
sound hover   0.05 sine 1200
sound switch  0.06 sine 900-1600 sine 1800-3200
sound play    0.35 sine 330-660 sine 660-1320 pluck 990
sound success 0.35 pluck 880 pluck 1320 sine 1760
sound error   0.30 triangle 260-150 triangle 390-225
sound done    0.45 pluck 523.25 pluck 659.25 pluck 783.99 sine 1046.5
